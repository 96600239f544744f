/*
 * Fills an account record from the fields of a sign-in reply and later adds match results to it.
 * ParseFullData works on a copy and assigns it back only once the required fields have read, while
 * the purchases come from a reader function registered per game. That reader has to be set before
 * a reply is parsed, or the record ends up without shop data.
 */
#include "fpsclient/account/login_user_info.h"

#include <array>
#include <climits>
#include <cstddef>

#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/number_text.h"

namespace fpsclient {

namespace {

constexpr std::size_t kReplyFields = 16;

// Each game's own: the game's login screen hands it over as it wakes.
constinit const engine::PerGame<LoginUserInfo::ShopRecordReader> shopRecordReader{};

// Ties a reply field to the int it fills; the name appears in the refusal message. A null member
// marks the status, which is an enum and so needs a cast.
struct NumberField {
  std::size_t index;
  const char* name;
  int LoginUserInfo::*member;
};

constexpr std::array<NumberField, 7> kNumberFields{{
    {3, "kills", &LoginUserInfo::Kills},
    {4, "deaths", &LoginUserInfo::Deaths},
    {5, "score", &LoginUserInfo::Score},
    {6, "play time", &LoginUserInfo::PlayTime},
    {7, "status", nullptr},
    {8, "account ID", &LoginUserInfo::ID},
    {10, "coins", &LoginUserInfo::Coins},
}};

// The sum is made in long long because an int overflow would be undefined: INT_MAX plus 1 stays
// INT_MAX.
int AddClamped(int total, int amount) {
  long long sum = static_cast<long long>(total) + amount;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

engine::Error Refuse(std::string message) {
  return engine::Error{engine::ErrorCode::Malformed, std::move(message)};
}

}  // namespace

void LoginUserInfo::ReadShopRecordsWith(ShopRecordReader reader) {
  *shopRecordReader = reader;
}

engine::Result<void> LoginUserInfo::ParseFullData(const std::vector<std::string>& fields) {
  // Must come before any indexing, since fields up to 15 are read below.
  if (fields.size() < kReplyFields) {
    return Refuse("The sign-in reply has " + std::to_string(fields.size()) +
                  " fields instead of at least 16.");
  }
  // Filled apart and copied in at the end, so a reply that does not read changes nothing.
  LoginUserInfo read = *this;
  read.LoginName = fields[1];
  read.NickName = fields[2];
  for (const NumberField& f : kNumberFields) {
    std::optional<int> value = engine::ParseInt(fields[f.index]);
    if (!value) {
      return Refuse(std::string("The sign-in reply's ") + f.name + " is not a number: \"" +
                    fields[f.index] + "\".");
    }
    if (f.member) {
      read.*f.member = *value;
    } else {
      read.UserStatus = static_cast<Status>(*value);
    }
  }
  // The copy starts with the current friends, so an empty field 9 keeps the earlier list.
  read.SetFriends(fields[9]);
  read.SavedIP = fields[11];
  if (const LoginUserInfo::ShopRecordReader reader = *shopRecordReader) {
    read.ShopData = reader(fields);
  } else {
    engine::Debug::LogError("No shop record reader: the sign-in is read without its purchases.");
    read.ShopData.reset();
  }
  // Set before the text is tried, so metaData holds a value after a successful parse even when
  // field 15 is empty or does not read.
  read.metaData.emplace();
  if (!fields[15].empty()) {
    if (auto meta = qn_UserMetaData::FromString(fields[15])) {
      read.metaData = std::move(*meta);
    } else {
      engine::Debug::LogWarning("The account's free-form data does not read, using empty data: " +
                                fields[15]);
    }
  }
  *this = std::move(read);
  return {};
}

void LoginUserInfo::SetFriends(const std::string& text) {
  if (text.empty()) return;
  FriendList.clear();
  std::size_t start = 0;
  while (true) {
    std::size_t slash = text.find('/', start);
    // At the last piece slash is npos, and the oversized count makes substr take the rest. "a//b"
    // gives "a", "" and "b".
    FriendList.push_back(text.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
}

void LoginUserInfo::SetNewData(int score, int kills, int deaths) {
  Kills = AddClamped(Kills, kills);
  Deaths = AddClamped(Deaths, deaths);
  Score = AddClamped(Score, score);
}

// Sends totals, not gains, so SetNewData has to run first for a match to be included.
engine::WebForm& LoginUserInfo::AddData(engine::WebForm& form) const {
  form.AddField("kills", Kills);
  form.AddField("deaths", Deaths);
  form.AddField("score", Score);
  return form;
}

}  // namespace fpsclient
