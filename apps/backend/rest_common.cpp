/*
 * Typed reads of a request's members, which answer nothing instead of throwing when a member is
 * absent or of another type, and the lookup from a sign-in number to its account.
 */
#include "backend/rest_common.h"

namespace fpsclient::backend {

std::optional<std::string> TextMember(const Json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::int64_t> IntMember(const Json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_number_integer()) return std::nullopt;
  // A value above INT64_MAX would turn negative in the signed read below: 9223372036854775808
  // would become the lowest int64.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > INT64_MAX) return std::nullopt;
  return it->get<std::int64_t>();
}

std::optional<double> NumberMember(const Json& body, const char* name) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<std::int64_t> SessionAccount(Database& db, std::int64_t userId) {
  Statement s(db, "SELECT user_id FROM rest_sessions WHERE number = ?", userId);
  if (!s.Next()) return std::nullopt;
  return s.Int(0);
}

}  // namespace fpsclient::backend
