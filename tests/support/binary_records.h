#pragma once
// Sample records of the binary format, shared by its tests and its fuzz target: one that holds
// every kind of value the format has. The armory save file's own record is in store/.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fpsclient::binary_samples {

struct Stats {
  std::int32_t kills = 0;
  std::int64_t playTime = 0;
  bool premium = false;
  double ratio = 0;

  template <class Archive>
  void Visit(Archive& archive) {
    archive.Field("kills", kills);
    archive.Field("playTime", playTime);
    archive.Field("premium", premium);
    archive.Field("ratio", ratio);
  }
  bool operator==(const Stats&) const = default;
};

// Every kind of value the format holds.
struct Profile {
  static constexpr std::string_view kBinaryTypeName = "Profile";
  std::string nick;
  std::vector<std::int32_t> scores;
  Stats stats;
  std::vector<Stats> history;
  std::vector<std::vector<std::int64_t>> grid;
  std::vector<bool> flags;

  template <class Archive>
  void Visit(Archive& archive) {
    archive.Field("nick", nick);
    archive.Field("scores", scores);
    archive.Field("stats", stats);
    archive.Field("history", history);
    archive.Field("grid", grid);
    archive.Field("flags", flags);
  }
  bool operator==(const Profile&) const = default;
};

}  // namespace fpsclient::binary_samples
