/*
 * Registers REST accounts, signs them in and out, resets their passwords and checks client
 * versions. Registration runs RequestOTP and then VerifyOTP; a reset runs ForgotPassword,
 * ResetPasswordPage and ResetPassword. In both, the first step puts a secret into the context's
 * code book and the last one uses it up. Login hands out a random session number, which Logout
 * takes back. Passwords are hashed and checked before the database lock is taken, because that
 * work is slow.
 */
#include "backend/rest_accounts.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "backend/password_hash.h"
#include "fpsclient/platform/crypto/crypto.h"

namespace fpsclient::backend {

namespace {

constexpr std::chrono::seconds kResetLinkLifetime{3600};
constexpr std::size_t kMaxPhoneLength = 32;
// Sign-ins of one account kept at once: its phones and tools; a further one ends the oldest.
constexpr int kSessionsPerAccount = 8;

// The prefixes keep the two kinds of code apart in the shared code book: phone "42" is stored as
// "otp:42", user 42 as "rest-reset:42".
std::string OtpKey(const std::string& phone) {
  return "otp:" + phone;
}
std::string ResetKey(const std::string& user) {
  return "rest-reset:" + user;
}

// The reset link's values go into the page as they are, so only these shapes are let through.
bool IsUserId(const std::string& text) {
  // Eighteen digits always fit in 64 bits, so the std::stoll in ResetPassword cannot go out of
  // range.
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsToken(const std::string& text) {
  // The shape must match what RandomToken produces, or links from ForgotPassword would be refused.
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string SixDigitCode() {
  char code[8];
  // Small numbers are padded with zeros, so 42 becomes "000042"; six digits and the terminator
  // take seven of the eight bytes.
  std::snprintf(code, sizeof code, "%06u", crypto::RandomIndex(1000000));
  return code;
}

}  // namespace

// Takes no lock itself: Login calls it inside its transaction and VerifyOTP under its lock. The
// game count is worked out on each call and includes games played in either seat. An unknown user
// gives an empty object.
OrderedJson RestAccounts::AccountData(std::int64_t userId) {
  Database& db = *context_.db;
  Statement user(db,
                 "SELECT full_name, phone, email, wallet, level, (SELECT count(*) FROM "
                 "game_sessions WHERE player1 = rest_users.id OR player2 = rest_users.id) "
                 "FROM rest_users WHERE id = ?",
                 userId);
  if (!user.Next()) return OrderedJson::object();
  return OrderedJson{
      {"userId", userId},          {"fullName", user.Text(0)},    {"phoneNumber", user.Text(1)},
      {"email", user.Text(2)},     {"walletPoints", user.Int(3)}, {"level", user.Text(4)},
      {"gamesPlayed", user.Int(5)}};
}

OrderedJson RestAccounts::Login(const Json& body) {
  auto phone = TextMember(body, "phoneNumber");
  auto password = TextMember(body, "password");
  if (!phone || !password) return Status(0);
  std::string user = Trimmed(*phone);
  // Zero stands for no such user; an unknown phone and a wrong password then get the same answer.
  std::int64_t id = 0;
  std::string hash;
  {
    auto lock = context_.db->Lock();
    Statement s(*context_.db, "SELECT id, password_hash FROM rest_users WHERE phone = ?", user);
    if (s.Next()) {
      id = s.Int(0);
      hash = s.Text(1);
    }
  }
  // The slow hash check runs outside the lock, so one login does not hold up every request.
  if (id == 0 || !VerifyPassword(*password, hash)) {
    context_.Log("api login: refused for " + user);
    return Status(0);
  }
  Database& db = *context_.db;
  Transaction tx(db);
  std::int64_t session = 0;
  // The number lies between 1 and 2147483647, so it is positive and fits 32 bits. If it is already
  // taken, the ignored insert changes no row and the loop draws another.
  do {
    session = std::int64_t{crypto::RandomIndex(INT32_MAX)} + 1;
    Statement(db, "INSERT OR IGNORE INTO rest_sessions (number, user_id) VALUES (?, ?)", session,
              id)
        .Run();
  } while (db.Changes() != 1);
  // Sign-ins never signed out (a phone that was lost, a client killed) do not pile up: each
  // would stay a number that acts for the account.
  Statement(db,
            "DELETE FROM rest_sessions WHERE user_id = ?1 AND id NOT IN (SELECT id FROM "
            "rest_sessions WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2)",
            id, kSessionsPerAccount)
      .Run();
  OrderedJson account = AccountData(id);
  // AccountData put the account ID here; the client gets the session number in its place and sends
  // that as userId to Logout.
  account["userId"] = session;
  tx.Commit();
  context_.Log("api login: user " + std::to_string(id) + " signed in");
  return OrderedJson{{"status", 1}, {"data", account}};
}

OrderedJson RestAccounts::Logout(const Json& body) {
  auto session = IntMember(body, "userId");
  if (!session) return Status(0);
  auto lock = context_.db->Lock();
  // The session is resolved before its row is deleted, because the row is what leads to the
  // account. A number already signed out answers 0.
  auto id = SessionAccount(*context_.db, *session);
  if (!id) return Status(0);
  Statement(*context_.db, "DELETE FROM rest_sessions WHERE number = ?", *session).Run();
  context_.Log("api logout: user " + std::to_string(*id));
  return Status(1);
}

OrderedJson RestAccounts::RequestOTP(const Json& body) {
  auto phone = TextMember(body, "phoneNumber");
  // An absent purpose compares unequal to the text, so it is refused like a wrong one.
  if (!phone || TextMember(body, "purpose") != "register") return Status(0);
  std::string number = Trimmed(*phone);
  if (number.empty() || number.size() > kMaxPhoneLength) return Status(0);
  {
    auto lock = context_.db->Lock();
    if (Statement(*context_.db, "SELECT 1 FROM rest_users WHERE phone = ?", number).Next()) {
      context_.Log("api requestOTP: " + number + " is already registered");
      return Status(0);
    }
  }
  std::string code = SixDigitCode();
  // The code is stored before it is sent out, so it can be used as soon as it arrives.
  context_.codes.Put(OtpKey(number), code,
                     std::chrono::seconds(context_.options.oneTimeCodeSeconds));
  context_.OneTimeCode(number, code);
  return Status(1);
}

OrderedJson RestAccounts::VerifyOTP(const Json& body) {
  auto phone = TextMember(body, "phoneNumber");
  auto code = TextMember(body, "OTP");
  auto data = body.find("data");
  if (!phone || !code || TextMember(body, "purpose") != "register" || data == body.end() ||
      !data->is_object()) {
    return Status(0);
  }
  // Trimmed as in RequestOTP, so that both steps build the same code book key.
  std::string number = Trimmed(*phone);
  std::string fullName = Trimmed(TextMember(*data, "fullName").value_or(""));
  std::string email = Trimmed(TextMember(*data, "email").value_or(""));
  // The password is not trimmed, and Login does not trim it either, so spaces at its ends count.
  std::string password = TextMember(*data, "password").value_or("");
  // Checked before the code, so a form the user must correct does not use the code up.
  if (number.empty() || fullName.empty() || password.empty() || !LooksLikeEmail(email)) {
    context_.Log("api verifyOTP: incomplete registration for " + number);
    return Status(0);
  }
  {
    // Looking for a taken phone or e-mail before the code is used leaves the code valid for
    // another try with a different address.
    auto lock = context_.db->Lock();
    if (Statement(*context_.db, "SELECT 1 FROM rest_users WHERE phone = ? OR email = ?", number,
                  email)
            .Next()) {
      context_.Log("api verifyOTP: phone or e-mail already registered for " + number);
      return Status(0);
    }
  }
  if (context_.codes.Use(OtpKey(number), Trimmed(*code)) != CodeBook::Check::Accepted) {
    context_.Log("api verifyOTP: wrong or expired code for " + number);
    return Status(0);
  }
  std::string hash = HashPassword(password);
  auto lock = context_.db->Lock();
  Statement(*context_.db,
            "INSERT OR IGNORE INTO rest_users (phone, full_name, email, password_hash) "
            "VALUES (?, ?, ?, ?)",
            number, fullName, email, hash)
      .Run();
  // The lock was released after the earlier lookup, so another registration may have taken the
  // phone or e-mail since. The insert then changes no row, and the code is used up all the same.
  if (context_.db->Changes() != 1) return Status(0);
  auto id = context_.db->LastInsertId();
  context_.Log("api verifyOTP: user " + std::to_string(id) + " registered for " + number);
  OrderedJson account = AccountData(id);
  // The record has a password member; it is never echoed back.
  OrderedJson answer = OrderedJson{{"userId", id},
                                   {"fullName", account["fullName"]},
                                   {"phoneNumber", account["phoneNumber"]},
                                   {"email", account["email"]},
                                   {"password", ""},
                                   {"walletPoints", account["walletPoints"]},
                                   {"level", account["level"]},
                                   {"gamesPlayed", account["gamesPlayed"]}};
  return OrderedJson{{"status", 1}, {"data", answer}};
}

OrderedJson RestAccounts::ForgotPassword(const Json& body) {
  std::string email = Trimmed(TextMember(body, "email").value_or(""));
  if (email.empty()) return Status(0);
  std::int64_t id = 0;
  std::string address;
  {
    auto lock = context_.db->Lock();
    Statement s(*context_.db, "SELECT id, email FROM rest_users WHERE email = ?", email);
    // Status 2 tells an unknown address from an empty one, which answers 0.
    if (!s.Next()) return Status(2);
    id = s.Int(0);
    address = s.Text(1);
  }
  std::string token = RandomToken();
  // The key is built from the account ID in plain decimal, and the link carries the same text as
  // its user value for ResetPassword to look up.
  context_.codes.Put(ResetKey(std::to_string(id)), token, kResetLinkLifetime);
  // The mail goes to the address stored with the account, not to the text typed in the request.
  context_.Mail(address, "Reset your password: " + context_.origin +
                             "/api/resetPassword?user=" + std::to_string(id) + "&token=" + token);
  return Status(1);
}

OrderedJson RestAccounts::VersionCheck(const Json& body) {
  auto version = TextMember(body, "version").value_or("");
  const auto& accepted = context_.options.acceptedClientVersions;
  // Versions must match a listed one exactly: "1.0" does not pass for "1.0.0". An absent version
  // is compared as empty text.
  if (std::find(accepted.begin(), accepted.end(), version) != accepted.end()) {
    return OrderedJson{{"status", 1}, {"gameURL", ""}};
  }
  context_.Log("api gameVersionCheck: client version '" + version + "' is outdated");
  return OrderedJson{{"status", 0}, {"gameURL", context_.options.newVersionURL}};
}

TextReply RestAccounts::ResetPasswordPage(const std::string& user, const std::string& token) {
  // Only the shape of the values is tested here; the token is not used up, so opening or reloading
  // the page leaves the link valid.
  if (!IsUserId(user) || !IsToken(token)) return {400, "This link is not valid."};
  return {200,
          "<!doctype html><title>Reset password</title>"
          "<form method=\"post\" action=\"/api/resetPassword\">"
          "<input type=\"hidden\" name=\"user\" value=\"" +
              user + "\"><input type=\"hidden\" name=\"token\" value=\"" + token +
              "\"><label>New password <input type=\"password\" name=\"password\"></label>"
              "<button>Set password</button></form>",
          "text/html; charset=utf-8"};
}

TextReply RestAccounts::ResetPassword(const std::string& user, const std::string& token,
                                      const std::string& password) {
  if (!IsUserId(user) || !IsToken(token)) return {400, "This link is not valid."};
  // Tested before the token is used, so an empty form does not cost the user the link.
  if (password.empty()) return {400, "Please choose a password."};
  // The user text is part of the key as typed: "007" has a valid shape, but ForgotPassword stores
  // user 7 under "rest-reset:7", so the link is refused.
  if (context_.codes.Use(ResetKey(user), token) != CodeBook::Check::Accepted) {
    return {400, "This link is not valid or has expired."};
  }
  std::string hash = HashPassword(password);
  auto lock = context_.db->Lock();
  Statement(*context_.db, "UPDATE rest_users SET password_hash = ? WHERE id = ?", hash,
            std::stoll(user))
      .Run();
  context_.Log("api password reset for user " + user);
  return {200, "Your password has been changed."};
}

}  // namespace fpsclient::backend
