/*
 * Changes and reads the stored data of a player, and records and looks up bans. DataBase checks
 * the request hash, resolves the name field to an account ID and passes that ID to the method for
 * the typ, which validates its fields before it writes. FindAccount gives up its lock on return,
 * so the writers lock again, or open a Transaction where several statements must take effect
 * together.
 */
#include "backend/login_data.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace fpsclient::backend {

std::optional<std::int64_t> LoginData::FindAccount(const std::string& name, bool byId) {
  auto lock = context_.db->Lock();
  if (byId) {
    // ParseInt limits the ID to 32 bits; text that is no number ends here without a query.
    auto id = ParseInt(name);
    if (!id) return std::nullopt;
    Statement s(*context_.db, "SELECT id FROM login_accounts WHERE id = ?", *id);
    return s.Next() ? std::optional(s.Int(0)) : std::nullopt;
  }
  Statement s(*context_.db, "SELECT id FROM login_accounts WHERE name = ?", name);
  return s.Next() ? std::optional(s.Int(0)) : std::nullopt;
}

TextReply LoginData::DataBase(const FormRequest& request) {
  std::string name = request.Field("name");
  // Every typ hashes its "name" field: the login name, or for 6 to 8 the account ID.
  if (!HashChecks(context_, request, name)) return BadHash();
  std::string typ = request.Field("typ");
  // The same text can mean two accounts: "42" is a login name for typ 1 but an account ID for typ
  // 6.
  bool byId = typ == "6" || typ == "7" || typ == "8";
  auto id = FindAccount(name, byId);
  // The lookup comes before the dispatch, so an unknown typ sent for an unknown account answers 8
  // too.
  if (!id) return ErrorCode(8);
  if (typ == "1") return SaveStatistics(request, *id);
  if (typ == "3") return AddPlayTime(request, *id);
  if (typ == "4") return ChangeNick(request, *id);
  if (typ == "6") return SetCoins(request, *id);
  if (typ == "7") return RecordPurchase(request, *id);
  if (typ == "8") return SaveValue(request, *id);
  return {200, "Unknown typ"};
}

TextReply LoginData::SaveStatistics(const FormRequest& request, std::int64_t id) {
  auto kills = ParseInt(request.Field("kills"));
  auto deaths = ParseInt(request.Field("deaths"));
  auto score = ParseInt(request.Field("score"));
  // An absent field reads as empty text and fails ParseInt, so the three totals are stored
  // together or not at all. The score alone may be negative.
  if (!kills || !deaths || !score || *kills < 0 || *deaths < 0) return {200, "Invalid numbers"};
  auto lock = context_.db->Lock();
  // The game sends its running totals, not increments.
  Statement(*context_.db, "UPDATE login_accounts SET kills = ?, deaths = ?, score = ? WHERE id = ?",
            *kills, *deaths, *score, id)
      .Run();
  return {200, "success"};
}

TextReply LoginData::AddPlayTime(const FormRequest& request, std::int64_t id) {
  auto seconds = ParseInt(request.Field("playTime"));
  if (!seconds || *seconds < 0) return {200, "Invalid play time"};
  auto lock = context_.db->Lock();
  // The limit is tested by subtraction inside the UPDATE, so the sum stays within 32 bits: adding
  // 100 seconds needs a stored value of at most 2147483547.
  Statement(*context_.db,
            "UPDATE login_accounts SET play_time = play_time + ? WHERE id = ? AND "
            "play_time <= ? - ?",
            *seconds, id, INT32_MAX, *seconds)
      .Run();
  // The count is read while the lock is still held, so no other request's statement comes between
  // it and the UPDATE.
  if (context_.db->Changes() != 1) return {200, "Play time out of range"};
  return {200, "successpt"};
}

TextReply LoginData::ChangeNick(const FormRequest& request, std::int64_t id) {
  std::string nick = request.Field("nick");
  if (!IsValidName(nick)) return {200, "Nick name not allowed"};
  auto lock = context_.db->Lock();
  Statement(*context_.db, "UPDATE login_accounts SET nick = ? WHERE id = ?", nick, id).Run();
  context_.Log("login: account " + std::to_string(id) + " is now called " + nick);
  return {200, "successcn"};
}

TextReply LoginData::SetCoins(const FormRequest& request, std::int64_t id) {
  auto coins = ParseInt(request.Field("coins"));
  if (!coins || *coins < 0) return {200, "Invalid coins"};
  auto lock = context_.db->Lock();
  // This replaces the balance, where RecordPurchase adds to it; sending the same request twice
  // leaves the same balance.
  Statement(*context_.db, "UPDATE login_accounts SET coins = ? WHERE id = ?", *coins, id).Run();
  return {200, "save"};
}

TextReply LoginData::RecordPurchase(const FormRequest& request, std::int64_t id) {
  const std::string text = request.Field("data");
  if (!NestsWithin(text)) return {200, "Invalid purchase"};
  // The last argument turns parse exceptions off; malformed text yields a discarded value, which
  // the next line tests.
  auto data = nlohmann::json::parse(text, nullptr, false);
  if (data.is_discarded() || !data.is_object()) return {200, "Invalid purchase"};
  // A missing member becomes null and so fails the type tests below like a wrongly typed one.
  // value() throws on anything but an object, so the is_object test must come first.
  auto member = [&](const char* name) { return data.value(name, nlohmann::json()); };
  auto product = member("productID");
  auto coins = member("coins");
  auto receipt = member("receipt");
  // The type tests stand before get(), which would throw on a string. The amount must lie between
  // 1 and INT32_MAX.
  if (!product.is_string() || !coins.is_number_integer() || !receipt.is_string() ||
      coins.get<std::int64_t>() <= 0 || coins.get<std::int64_t>() > INT32_MAX) {
    return {200, "Invalid purchase"};
  }
  std::int64_t amount = coins.get<std::int64_t>();
  Database& db = *context_.db;
  // The receipt row and the new balance are committed together, so neither is stored without the
  // other.
  Transaction tx(db);
  // A receipt is credited once, however often the store reports it.
  Statement(db,
            "INSERT OR IGNORE INTO coin_purchases (account_id, product_id, coins, receipt) "
            "VALUES (?, ?, ?, ?)",
            id, product.get<std::string>(), amount, receipt.get<std::string>())
      .Run();
  // An ignored insert changes no row, which shows that the receipt is already stored; the balance
  // is not touched.
  if (db.Changes() != 1) return {200, "Purchase recorded before"};
  // The balance is capped as play time is: a purchase of 500 coins needs a balance of at most
  // 2147483147.
  Statement(db, "UPDATE login_accounts SET coins = coins + ? WHERE id = ? AND coins <= ? - ?",
            amount, id, INT32_MAX, amount)
      .Run();
  // Leaving before Commit drops the receipt row as well, so the same receipt can still be credited
  // later.
  if (db.Changes() != 1) return {200, "Coin balance out of range"};
  std::string balance;
  {
    // The balance is read inside the transaction, so the reply matches this credit: 100 coins plus
    // 500 answers "success600". The inner block ends the query before the commit.
    Statement s(db, "SELECT coins FROM login_accounts WHERE id = ?", id);
    if (s.Next()) balance = s.Text(0);
  }
  tx.Commit();
  context_.Log("login: account " + std::to_string(id) + " bought " + std::to_string(amount) +
               " coins");
  return {200, "success" + balance};
}

// Keeps one value per account and key; saving under the same key again overwrites the earlier
// value.
TextReply LoginData::SaveValue(const FormRequest& request, std::int64_t id) {
  std::string key = request.Field("key");
  std::string value = request.Field("data");
  if (key.empty()) return {200, "Missing key"};
  // The purchase record is the server's to write: a player who could save it would grant
  // themselves items.
  if (key == "purchases") return {200, "Reserved key"};
  // The meta data travels inside the "|"-separated sign-in reply.
  if (key == "meta" && value.find('|') != std::string::npos) {
    return {200, "Value may not hold |"};
  }
  auto lock = context_.db->Lock();
  Statement(*context_.db,
            "INSERT INTO login_values (account_id, key, value) VALUES (?, ?, ?) "
            "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value",
            id, key, value)
      .Run();
  return {200, "save"};
}

TextReply LoginData::Ban(const FormRequest& request) {
  std::string name = request.Field("name");
  if (!HashChecks(context_, request, name)) return BadHash();
  if (request.Field("type") != "1") return {200, "Unknown type"};
  auto id = FindAccount(name, false);
  if (!id) return ErrorCode(1);
  Database& db = *context_.db;
  Transaction tx(db);
  // Status 3 is what both lookups in IsBanned test. The bans row adds the address for the lookup
  // by IP, so the two writes share a transaction.
  Statement(db, "UPDATE login_accounts SET status = 3 WHERE id = ?", *id).Run();
  Statement(db, "INSERT INTO bans (account_id, reason, ip, banned_by) VALUES (?, ?, ?, ?)", *id,
            request.Field("reason"), request.Field("myIP"), request.Field("mBy"))
      .Run();
  tx.Commit();
  context_.Log("login: account " + std::to_string(*id) + " banned by " + request.Field("mBy"));
  return {200, "success"};
}

TextReply LoginData::IsBanned(const FormRequest& request) {
  auto lock = context_.db->Lock();
  // The presence of the name field picks the lookup, not its content: an empty name is still
  // looked up as a name, and the ip field is then ignored.
  if (request.fields.count("name") > 0) {
    Statement s(*context_.db, "SELECT 1 FROM login_accounts WHERE name = ? AND status = 3",
                request.Field("name"));
    return {200, s.Next() ? "yes" : "no"};
  }
  const std::string ip = request.Field("ip");
  // The join makes a ban row count only while its account has status 3. Bans stored without an
  // address are left out, so an empty ip field matches none of them.
  Statement s(*context_.db,
              "SELECT 1 FROM bans b JOIN login_accounts a ON a.id = b.account_id "
              "WHERE b.ip = ? AND b.ip <> '' AND a.status = 3",
              ip);
  return {200, s.Next() ? "yes" : "no"};
}

}  // namespace fpsclient::backend
