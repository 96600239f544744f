#pragma once
// LoginUserInfo: the client's copy of one account of the login server, filled from the
// "|"-separated fields of a successful sign-in reply.
//
// Sign-in reply fields: 0 "success", 1 login name, 2 nick name, 3 kills, 4 deaths, 5 score,
// 6 play time (s), 7 status, 8 account ID, 9 friends joined by "/", 10 coins, 11 address on record,
// 12 and 13 unused, 14 purchases text, 15 free-form data as JSON or empty; further fields ignored.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fpsclient/account/qn_user_meta_data.h"
#include "fpsclient/platform/engine/result.h"
#include "fpsclient/platform/engine/web_form.h"

namespace fpsclient {

class PlayerShopData;  // the game kit's record of a player's purchases (kit/player_shop_data.h)

class LoginUserInfo {
 public:
  enum class Status { NormalUser = 0, Admin = 1, Moderator = 2, Banned = 3 };

  // Makes the shop record of a sign-in from the reply's fields. The record is the kit's, and the
  // kit sits above this one, so it hands its reader over (PlayerShopData::ServeAccountRecords) to
  // the current game; a reply that game reads before that has no shop record and says so in an
  // error line.
  using ShopRecordReader =
      std::shared_ptr<const PlayerShopData> (*)(const std::vector<std::string>& fields);
  static void ReadShopRecordsWith(ShopRecordReader reader);

  // Fills the record from the fields of a success reply. With fewer than 16 fields, or a number
  // field (3 to 8, 10) that does not read as a 32-bit integer, the record is left as it was and
  // the error (Malformed) holds a message for the log and the screen: a reply that does not read
  // is a refused sign-in, never a half-filled record. A purchases text that does not decode
  // gives no purchases, and free-form data that does not read gives empty data; both are logged
  // as warnings and do not stop the sign-in.
  engine::Result<void> ParseFullData(const std::vector<std::string>& fields);

  // An empty text changes nothing; otherwise the list becomes the pieces of the text split at "/",
  // empty pieces included.
  void SetFriends(const std::string& text);

  // Adds the amounts gained to the running totals (clamped to the 32-bit range).
  void SetNewData(int score, int kills, int deaths);

  // Adds "kills", "deaths" and "score" with the running totals, in this order.
  engine::WebForm& AddData(engine::WebForm& form) const;

  std::string LoginName;
  std::string NickName;
  int ID = 0;
  int Kills = 0;
  int Deaths = 0;
  int Score = 0;
  int Coins = 0;
  int PlayTime = 0;     // seconds
  std::string IP;       // this sign-in's address as the server saw it (set by the login screen)
  std::string SavedIP;  // the address the server has on record
  std::optional<qn_UserMetaData> metaData;  // none until a sign-in reply has been read
  std::vector<std::string> FriendList;
  Status UserStatus = Status::NormalUser;          // a number outside 0 to 3 is kept as it came
  std::shared_ptr<const PlayerShopData> ShopData;  // none until a sign-in reply has been read
};

}  // namespace fpsclient
