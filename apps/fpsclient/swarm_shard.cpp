#include "swarm_shard.h"

#include <charconv>

namespace fpsclient {

namespace {

// More shards than that is a slip, not a plan: every shard is a machine's worth of players.
constexpr std::uint64_t kMostShards = 100000;

engine::Error Wrong(std::string why) {
  return {engine::ErrorCode::Malformed, std::move(why)};
}

}  // namespace

bool ReadWholeNumber(const std::string& text, std::uint64_t low, std::uint64_t high,
                     std::uint64_t* out) {
  // from_chars would take a sign or a leading space in other readers' hands; digits alone here.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value < low || value > high) return false;
  *out = value;
  return true;
}

engine::Result<swarm::Shard> ChooseShard(const std::string& flag, const char* jobIndex,
                                         double settingShards) {
  swarm::Shard shard;
  if (!flag.empty()) {
    const std::size_t slash = flag.find('/');
    if (slash == std::string::npos ||
        !ReadWholeNumber(flag.substr(slash + 1), 1, kMostShards, &shard.count) ||
        !ReadWholeNumber(flag.substr(0, slash), 0, kMostShards, &shard.index)) {
      return Wrong("--shard: \"" + flag + "\" is not INDEX/COUNT (as 0/4: the first of 4, from 0)");
    }
    if (shard.index >= shard.count) {
      return Wrong("--shard: " + flag + " is out of range: the shards of " +
                   std::to_string(shard.count) + " are 0 to " + std::to_string(shard.count - 1));
    }
    return shard;
  }
  // DeploymentSettings has checked it is a whole number in range.
  shard.count = static_cast<std::uint64_t>(settingShards);
  if (!jobIndex) {
    if (shard.count == 1) return shard;
    return Wrong("swarmShards: the swarm is played in " + std::to_string(shard.count) +
                 " shards, but neither --shard nor JOB_COMPLETION_INDEX says which this is");
  }
  if (!ReadWholeNumber(jobIndex, 0, kMostShards, &shard.index)) {
    return Wrong("JOB_COMPLETION_INDEX: \"" + std::string(jobIndex) + "\" is not a shard's index");
  }
  if (shard.index >= shard.count) {
    return Wrong("JOB_COMPLETION_INDEX: " + std::string(jobIndex) + " is out of range for " +
                 std::to_string(shard.count) +
                 " shards (the deployment setting swarmShards, or FPSCLIENT_SWARMSHARDS)");
  }
  return shard;
}

}  // namespace fpsclient
