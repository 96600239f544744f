#pragma once
// Login-server scripts of the player's data: statistics, play time, nick name, coins, coin
// purchases and free-form values (the DataBase script, told apart by "typ"), and bans.

#include <cstdint>
#include <optional>

#include "backend/context.h"
#include "backend/login_common.h"

namespace fpsclient::backend {

class LoginData {
 public:
  explicit LoginData(Context& context) : context_(context) {}
  // Route handlers, bound to their routes in login_server.cpp.
  TextReply DataBase(const FormRequest& request);
  TextReply Ban(const FormRequest& request);
  TextReply IsBanned(const FormRequest& request);

 private:
  TextReply SaveStatistics(const FormRequest& request, std::int64_t id);
  TextReply AddPlayTime(const FormRequest& request, std::int64_t id);
  TextReply ChangeNick(const FormRequest& request, std::int64_t id);
  TextReply SetCoins(const FormRequest& request, std::int64_t id);
  TextReply RecordPurchase(const FormRequest& request, std::int64_t id);
  TextReply SaveValue(const FormRequest& request, std::int64_t id);
  // The account named by login name, or (for typ 6 to 8) by its ID in decimal.
  std::optional<std::int64_t> FindAccount(const std::string& name, bool byId);

  Context& context_;
};

}  // namespace fpsclient::backend
