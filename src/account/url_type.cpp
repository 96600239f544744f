/*
 * Looks up names and default scripts in one table indexed by the numeric value of URLType, and
 * turns a name back into a type by scanning the same table.
 */
#include "fpsclient/account/url_type.h"

#include <array>

namespace fpsclient {

namespace {

struct URLTypeNames {
  std::string_view name;
  std::string_view script;
};

// Rows must stand in the order of URLType: DataBase is 2, so its names are in the third row.
constexpr std::array<URLTypeNames, kURLTypeCount> kNames{{
    {"Login", "login"},
    {"Register", "register"},
    {"DataBase", "database"},
    {"Ranking", "ranking"},
    {"Init", "init"},
    {"BanList", "banlist"},
    {"Ban", "ban"},
    {"ResetPassword", "resetpassword"},
    {"ChangePassword", "changepassword"},
    {"RequestUser", "requestuser"},
    {"Support", "support"},
    {"Creator", "creator"},
    {"Clans", "clans"},
    {"Shop", "shop"},
}};

}  // namespace

std::string_view URLTypeName(URLType type) {
  // A value cast from outside the enum, such as 14, makes at() throw std::out_of_range.
  return kNames.at(static_cast<std::size_t>(type)).name;
}

std::optional<URLType> URLTypeFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // The match is exact: "Login" is found, "login" gives nullopt.
    if (kNames[i].name == name) return static_cast<URLType>(i);
  }
  return std::nullopt;
}

std::string_view DefaultScriptName(URLType type) {
  return kNames.at(static_cast<std::size_t>(type)).script;
}

}  // namespace fpsclient
