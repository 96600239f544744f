#pragma once
// The login server's scripts, one per URL type. The numbers are part of the game's settings.

#include <cstddef>
#include <optional>
#include <string_view>

namespace fpsclient {

enum class URLType {
  Login,
  Register,
  DataBase,
  Ranking,
  Init,
  BanList,
  Ban,
  ResetPassword,
  ChangePassword,
  RequestUser,
  Support,
  Creator,
  Clans,
  Shop,
};

inline constexpr std::size_t kURLTypeCount = 14;

// "Login", "DataBase", ...: the names the deployment settings use for the script names.
std::string_view URLTypeName(URLType type);
std::optional<URLType> URLTypeFromName(std::string_view name);
// The script a URL type has unless the deployment names another: "login", "database", ...
std::string_view DefaultScriptName(URLType type);

}  // namespace fpsclient
