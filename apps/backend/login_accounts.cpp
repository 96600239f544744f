/*
 * Answers the login server's account requests: the address and version line, sign-in,
 * registration, e-mail confirmation, password reset and password change. Handlers read form fields
 * and return an HTTP status with a short text, most verdicts being 200 with "success", a refusal
 * text or an error code. Account rows live in the shared database, touched only under its lock,
 * while verification tokens and reset keys wait in the shared code book between two requests. An
 * account registered with verification cannot sign in until its link is opened, and a reset needs
 * its first step before its second.
 */
#include "backend/login_accounts.h"

#include <chrono>

#include "backend/password_hash.h"

namespace fpsclient::backend {

namespace {

constexpr std::chrono::seconds kVerifyLinkLifetime{24 * 3600};
constexpr std::chrono::seconds kResetKeyLifetime{3600};
constexpr std::size_t kMaxResetKeyLength = 64;

// The prefixes keep the two kinds of entry apart in the one code book: for the name "bob" the keys
// are "verify:bob" and "login-reset:bob", so a reset key cannot confirm an address.
std::string VerifyKey(const std::string& name) {
  return "verify:" + name;
}
std::string ResetKey(const std::string& name) {
  return "login-reset:" + name;
}

}  // namespace

TextReply LoginAccounts::Init(const FormRequest& request) {
  return {200, request.remoteAddress + "|" + context_.options.gameVersion};
}

// Builds the "|"-separated reply, whose fields the client finds by position. Counting "success" as
// 0, the id is field 8, the friends 9, the coins 10 and the address 11. The caller must hold the
// database lock, as Login does. An id without a row gives an empty string.
std::string LoginAccounts::SignInReply(std::int64_t id) {
  Database& db = *context_.db;
  std::string friends;
  {
    // Friends share one field, joined by "/" in the order they were added, such as "ann/bob"; with
    // no friends the field is empty.
    Statement s(db, "SELECT friend_name FROM login_friends WHERE account_id = ? ORDER BY id", id);
    for (bool first = true; s.Next(); first = false) {
      if (!first) friends += '/';
      friends += s.Text(0);
    }
  }
  // A key that was never saved yields an empty string, so its field is still sent and the later
  // ones keep their positions.
  auto value = [&](const char* key) {
    Statement s(db, "SELECT value FROM login_values WHERE account_id = ? AND key = ?", id, key);
    return s.Next() ? s.Text(0) : std::string();
  };
  Statement a(db,
              "SELECT name, nick, kills, deaths, score, play_time, status, coins, ip, email, "
              "created_at FROM login_accounts WHERE id = ?",
              id);
  if (!a.Next()) return {};
  std::string reply = "success";
  for (const std::string& field : {a.Text(0), a.Text(1), a.Text(2), a.Text(3), a.Text(4), a.Text(5),
                                   a.Text(6), std::to_string(id), friends, a.Text(7), a.Text(8),
                                   a.Text(9), a.Text(10), value("purchases"), value("meta")}) {
    reply += "|" + field;
  }
  return reply;
}

// Refuses in a fixed order: unknown name 1, wrong password 2, inactive account 7. The inactive
// state is thus told only to a caller who knows the password.
TextReply LoginAccounts::Login(const FormRequest& request) {
  std::string name = request.Field("name");
  std::int64_t id = 0;
  std::string hash;
  bool active = false;
  {
    auto lock = context_.db->Lock();
    Statement s(*context_.db, "SELECT id, password_hash, active FROM login_accounts WHERE name = ?",
                name);
    if (!s.Next()) return ErrorCode(1);
    id = s.Int(0);
    hash = s.Text(1);
    active = s.Int(2) == 1;
  }
  // The slow hash check runs outside the lock, so one sign-in does not hold up every request.
  if (!VerifyPassword(request.Field("password"), hash)) {
    context_.Log("login: wrong password for account " + std::to_string(id));
    return ErrorCode(2);
  }
  if (!active) return ErrorCode(7);
  auto lock = context_.db->Lock();
  std::string reply = SignInReply(id);
  // The reply carried the address on record; from now on it is this one.
  Statement(*context_.db, "UPDATE login_accounts SET ip = ? WHERE id = ?", request.remoteAddress,
            id)
      .Run();
  context_.Log("login: account " + std::to_string(id) + " signed in");
  return {200, reply};
}

// The request hash covers name and password joined. Cheap checks come first, then the slow
// password hash without the lock, and last the uniqueness checks and the insert under one lock.
TextReply LoginAccounts::SignUp(const FormRequest& request) {
  std::string name = request.Field("name");
  std::string nick = request.Field("nick");
  std::string password = request.Field("password");
  if (!HashChecks(context_, request, name + password)) return BadHash();
  if (!IsValidName(name) || !IsValidName(nick)) return {200, "Name or nick name not allowed"};
  if (password.empty()) return {200, "Password is empty"};
  auto kills = ParseInt(request.Field("kills"));
  auto deaths = ParseInt(request.Field("deaths"));
  auto score = ParseInt(request.Field("score"));
  auto coins = ParseInt(request.Field("coins"));
  // The empty results are tested first, so the dereferences after them are valid. The score alone
  // may be negative.
  if (!kills || !deaths || !score || !coins || *kills < 0 || *deaths < 0 || *coins < 0) {
    return {200, "Invalid starting values"};
  }
  std::string email = request.Field("email");
  // "0" asks for verification: the account stays inactive until the mailed link is opened.
  bool verify = request.Field("emailVerification") == "0";
  // The literal "none" means no address. Asking for verification without one is refused with code
  // 4, since the link would have nowhere to go.
  bool hasEmail = email != "none";
  if ((hasEmail && !LooksLikeEmail(email)) || (verify && !hasEmail)) return ErrorCode(4);
  bool sharedEmail = request.Field("multiemail") == "1";
  std::string ip = IsValidName(request.Field("uIP")) ? request.Field("uIP") : request.remoteAddress;
  std::string hash = HashPassword(password);
  {
    auto lock = context_.db->Lock();
    if (Statement(*context_.db, "SELECT 1 FROM login_accounts WHERE name = ?", name).Next()) {
      return ErrorCode(3);
    }
    // Addresses are compared without regard to ASCII case. Accounts with "none" skip the test, so
    // many can exist without an address.
    if (hasEmail && !sharedEmail &&
        Statement(*context_.db, "SELECT 1 FROM login_accounts WHERE email = ? COLLATE NOCASE",
                  email)
            .Next()) {
      return ErrorCode(5);
    }
    Statement(*context_.db,
              "INSERT OR IGNORE INTO login_accounts (name, nick, password_hash, email, active, "
              "kills, deaths, score, coins, ip) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              name, nick, hash, email, verify ? 0 : 1, *kills, *deaths, *score, *coins, ip)
        .Run();
    // OR IGNORE turns a broken uniqueness rule into zero inserted rows instead of an error; the
    // count is read under the same lock, so it belongs to this insert.
    if (context_.db->Changes() != 1) return ErrorCode(3);
  }
  context_.Log("login: account registered for " + name);
  if (verify) {
    std::string token = RandomToken();
    // Stored before the mail goes out, so the link works as soon as it arrives.
    context_.codes.Put(VerifyKey(name), token, kVerifyLinkLifetime);
    context_.Mail(email, "Confirm your e-mail address: " + context_.origin + "/game/" +
                             context_.options.scripts.at("Register") +
                             ".php?name=" + UrlEncode(name) + "&verify=" + token);
  }
  return {200, "success"};
}

// The link's name selects the code book entry that SignUp stored, and its token must match that
// entry before the account is activated.
TextReply LoginAccounts::VerifyEmail(const FormRequest& request) {
  std::string name = request.Field("name");
  if (context_.codes.Use(VerifyKey(name), request.Field("verify")) != CodeBook::Check::Accepted) {
    return {400, "This link is not valid or has expired."};
  }
  auto lock = context_.db->Lock();
  Statement(*context_.db, "UPDATE login_accounts SET active = 1 WHERE name = ?", name).Run();
  context_.Log("login: e-mail confirmed for " + name);
  return {200, "Your e-mail address is confirmed. You can sign in now."};
}

// Step 1 stores and mails a key that the request itself brings; step 2 brings the same key with
// the new password. The request hash covers the e-mail in step 1 and the name in step 2.
TextReply LoginAccounts::ResetPassword(const FormRequest& request) {
  std::string name = request.Field("name");
  std::string key = request.Field("key");
  std::string step = request.Field("step");
  if (step == "1") {
    std::string email = request.Field("email");
    if (!HashChecks(context_, request, email)) return BadHash();
    if (key.empty() || key.size() > kMaxResetKeyLength) return {200, "Missing reset key"};
    {
      auto lock = context_.db->Lock();
      // Name and address must belong to the same account. Excluding 'none' keeps an account
      // without an address from matching a request that sends that word.
      Statement s(*context_.db,
                  "SELECT 1 FROM login_accounts WHERE name = ? AND email = ? COLLATE NOCASE "
                  "AND email <> 'none'",
                  name, email);
      if (!s.Next()) return ErrorCode(9);
    }
    context_.codes.Put(ResetKey(name), key, kResetKeyLifetime);
    context_.Mail(email, "Your password reset key: " + key);
    return {200, "success"};
  }
  if (step != "2") return {200, "Unknown step"};
  if (!HashChecks(context_, request, name)) return BadHash();
  std::string password = request.Field("password");
  {
    auto lock = context_.db->Lock();
    if (!Statement(*context_.db, "SELECT 1 FROM login_accounts WHERE name = ?", name).Next()) {
      return ErrorCode(1);
    }
  }
  // Tested before the key is tried, so an empty password is answered without touching the stored
  // key.
  if (password.empty()) return {200, "Password is empty"};
  if (context_.codes.Use(ResetKey(name), key) != CodeBook::Check::Accepted) {
    return {200, "Reset key is not valid or has expired"};
  }
  std::string hash = HashPassword(password);
  auto lock = context_.db->Lock();
  Statement(*context_.db, "UPDATE login_accounts SET password_hash = ? WHERE name = ?", hash, name)
      .Run();
  context_.Log("login: password reset for " + name);
  return {200, "success"};
}

TextReply LoginAccounts::ChangePassword(const FormRequest& request) {
  std::string idText = request.Field("id");
  if (!HashChecks(context_, request, idText)) return BadHash();
  auto id = ParseInt(idText);
  std::string hash;
  {
    auto lock = context_.db->Lock();
    // The fallback 0 only lets the statement be built when the id is not a number; the test below
    // then stops before running it, and both cases answer code 8.
    Statement s(*context_.db, "SELECT password_hash FROM login_accounts WHERE id = ?",
                id.value_or(0));
    if (!id || !s.Next()) return ErrorCode(8);
    hash = s.Text(0);
  }
  if (!VerifyPassword(request.Field("password"), hash)) return ErrorCode(2);
  std::string newPassword = request.Field("newpassword");
  if (newPassword.empty()) return {200, "Password is empty"};
  // Hashed before the lock is taken, because the hash is slow and would hold up other requests.
  std::string newHash = HashPassword(newPassword);
  auto lock = context_.db->Lock();
  Statement(*context_.db, "UPDATE login_accounts SET password_hash = ? WHERE id = ?", newHash, *id)
      .Run();
  context_.Log("login: password changed for account " + std::to_string(*id));
  return {200, "success"};
}

}  // namespace fpsclient::backend
