/*
 * Turns the JSON fixtures of a scenario into typed accounts, players and tickets, and puts them
 * into a local backend in that order. Parse goes through each list with a small reader that
 * remembers the first thing wrong with an entry, so the field reads can follow one another without
 * checks between them. Defaults are set just before the optional member that may replace them,
 * which makes the order of the reads matter. Seed uses the parsed lists as they are and stops at
 * the first refusal. Both name the entry at fault by its list and its index from 0.
 */
#include "scenario_given.h"

#include <cstdint>

#include "embedded_backend.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;

engine::Error Malformed(std::string why) {
  return {engine::ErrorCode::Malformed, std::move(why)};
}

// Reads the members of one entry of a list; the first failure names the entry and the key.
class Entry {
 public:
  Entry(const Json& value, std::string where) : value_(value), where_(std::move(where)) {
    if (!value.is_object()) Fail("is an object, not " + value.dump());
  }

  // A missing optional member leaves *out alone, so a default set before the call survives. A
  // required text must not be empty, while an optional one may be, and an empty one then replaces
  // the default.
  void Text(const char* key, std::string* out, bool required = true) {
    if (!ok()) return;
    if (!value_.contains(key)) {
      if (required) Fail("needs \"" + std::string(key) + "\"");
      return;
    }
    const Json& v = value_[key];
    if (!v.is_string() || (required && v.get<std::string>().empty())) {
      return Fail("\"" + std::string(key) + "\" takes a text, not " + v.dump());
    }
    *out = v.get<std::string>();
  }
  void Number(const char* key, int* out) {
    // A number is never required: when it is missing, the value already in *out stays, such as the
    // 100 coins of a new Player.
    if (!ok() || !value_.contains(key)) return;
    const Json& v = value_[key];
    // Accepts 0 to 2147483647, so that the read as int below loses nothing. Both -5 and 2.5 are
    // refused.
    const bool fits = (v.is_number_integer() || v.is_number_unsigned()) &&
                      v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= INT32_MAX;
    if (!fits) return Fail("\"" + std::string(key) + "\" takes a whole number, not " + v.dump());
    *out = v.get<int>();
  }
  // Whether every member read so far did, else the first that did not.
  engine::Result<void> read() const {
    if (ok()) return {};
    return engine::Error{engine::ErrorCode::WrongType, where_ + " " + why_};
  }

 private:
  bool ok() const { return why_.empty(); }
  void Fail(const std::string& why) {
    // Only the first failure is kept, and once there is one the later reads do nothing.
    if (ok()) why_ = why;
  }
  // A reference, not a copy: the JSON must outlive the entry, as it does in EachEntry.
  const Json& value_;
  std::string where_;
  std::string why_;
};

// Each entry of the list under `key`, read by `read`, up to the first that does not read.
template <class Read>
engine::Result<void> EachEntry(const Json& given, const char* key, Read read) {
  // A missing list is the same as an empty one. The check also has to come before the lookup,
  // since [] on a const object needs the key to be there.
  if (!given.contains(key)) return {};
  const Json& list = given[key];
  if (!list.is_array())
    return Malformed("given." + std::string(key) + " is a list, not " + list.dump());
  for (std::size_t i = 0; i < list.size(); ++i) {
    Entry entry(list[i], "given." + std::string(key) + "[" + std::to_string(i) + "]");
    read(entry);
    if (auto entryRead = entry.read(); !entryRead) return entryRead;
  }
  return {};
}

}  // namespace

engine::Result<ScenarioGiven> ScenarioGiven::Parse(const ScenarioJson& given) {
  ScenarioGiven out;
  for (auto& [key, value] : given.items()) {
    // "settings" is let through but not read here.
    if (key != "accounts" && key != "players" && key != "tickets" && key != "settings") {
      return Malformed("given: unknown member " + QuotedText(key) +
                       " (accounts, players, tickets and settings are known)");
    }
  }
  auto accounts = EachEntry(given, "accounts", [&](Entry& e) {
    backend::RestAccount account;
    e.Text("phone", &account.phone);
    e.Text("password", &account.password);
    e.Number("balance", &account.rupees);
    account.fullName = "Scenario Player";
    e.Text("fullName", &account.fullName, false);
    // Built from the phone, so the phone has to be read first. The player's nick below depends on
    // the name in the same way.
    account.email = account.phone + "@example.com";
    e.Text("email", &account.email, false);
    // The entry is added even when a read failed; Parse then returns the error and drops the whole
    // of out.
    out.accounts.push_back(std::move(account));
  });
  if (!accounts) return accounts.error();
  auto players = EachEntry(given, "players", [&](Entry& e) {
    Player player;
    e.Text("name", &player.name);
    e.Text("password", &player.password);
    player.nick = player.name;
    e.Text("nick", &player.nick, false);
    e.Number("coins", &player.coins);
    out.players.push_back(std::move(player));
  });
  if (!players) return players.error();
  auto tickets = EachEntry(given, "tickets", [&](Entry& e) {
    Ticket ticket;
    e.Text("nick", &ticket.nick);
    e.Text("title", &ticket.title);
    e.Text("content", &ticket.content);
    e.Text("reply", &ticket.reply, false);
    out.tickets.push_back(std::move(ticket));
  });
  if (!tickets) return tickets.error();
  return out;
}

engine::Result<void> ScenarioGiven::Seed(backend::LocalBackend& server) const {
  // Puts the list and the index in front of the backend's reason and keeps the error code that
  // EngineError gives for it.
  auto fail = [&](const char* list, std::size_t i,
                  const backend::Error& why) -> engine::Result<void> {
    const engine::Error refused = EngineError(why);
    return engine::Error{refused.code, "given." + std::string(list) + "[" + std::to_string(i) +
                                           "]: " + refused.message};
  };
  // Nothing is undone on a refusal: if the third account is refused, the first two stay in the
  // backend.
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (auto added = server.AddAccount(accounts[i]); !added) {
      return fail("accounts", i, added.error());
    }
  }
  for (std::size_t i = 0; i < players.size(); ++i) {
    const Player& p = players[i];
    if (auto added = server.AddPlayer(p.name, p.nick, p.password, p.coins); !added) {
      return fail("players", i, added.error());
    }
  }
  for (std::size_t i = 0; i < tickets.size(); ++i) {
    const Ticket& t = tickets[i];
    auto id = server.OpenTicket(t.nick, t.title, t.content);
    if (!id) return fail("tickets", i, id.error());
    // A ticket without a reply is left as opened. A refused reply is reported under the ticket's
    // index, with the ticket itself already in the backend.
    if (t.reply.empty()) continue;
    if (auto replied = server.ReplyToTicket(*id, t.reply); !replied) {
      return fail("tickets", i, replied.error());
    }
  }
  return {};
}

}  // namespace fpsclient
