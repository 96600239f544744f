#include "scenario_given.h"

#include <cstdint>

#include "platform/engine/json_text.h"

namespace {

using Json = ScenarioJson;

// Reads the members of one entry of a list; the first error names the entry and the key.
class Entry {
 public:
  Entry(const Json& value, std::string where, std::string* error)
      : value_(value), where_(std::move(where)), error_(error) {
    if (!value.is_object()) Fail("is an object, not " + value.dump());
  }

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
    if (!ok() || !value_.contains(key)) return;
    const Json& v = value_[key];
    const bool fits = (v.is_number_integer() || v.is_number_unsigned()) &&
                      v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= INT32_MAX;
    if (!fits) return Fail("\"" + std::string(key) + "\" takes a whole number, not " + v.dump());
    *out = v.get<int>();
  }
  bool ok() const { return error_->empty(); }

 private:
  void Fail(const std::string& why) {
    if (ok()) *error_ = where_ + " " + why;
  }
  const Json& value_;
  std::string where_;
  std::string* error_;
};

// Each entry of the list under `key`, read by `read`.
template <class Read>
bool EachEntry(const Json& given, const char* key, std::string* error, Read read) {
  if (!given.contains(key)) return true;
  const Json& list = given[key];
  if (!list.is_array()) {
    *error = "given." + std::string(key) + " is a list, not " + list.dump();
    return false;
  }
  for (std::size_t i = 0; i < list.size() && error->empty(); ++i) {
    Entry entry(list[i], "given." + std::string(key) + "[" + std::to_string(i) + "]", error);
    read(entry);
  }
  return error->empty();
}

}  // namespace

std::optional<ScenarioGiven> ScenarioGiven::Parse(std::string_view scenario, std::string* error) {
  const engine::Result<Json> parsed = engine::json::Parse<Json>(scenario);
  if (!parsed) {
    *error = parsed.error().message;
    return std::nullopt;
  }
  const Json& doc = *parsed;
  ScenarioGiven out;
  if (!doc.is_object() || !doc.contains("given")) return out;
  const Json& given = doc["given"];
  error->clear();
  if (!given.is_object()) {
    *error = "\"given\" is an object, not " + given.dump();
    return std::nullopt;
  }
  for (auto& [key, value] : given.items()) {
    if (key != "accounts" && key != "players" && key != "tickets" && key != "settings") {
      *error = "given: unknown member " + QuotedText(key) +
               " (accounts, players, tickets and settings are known)";
      return std::nullopt;
    }
  }
  const bool read = EachEntry(given, "accounts", error,
                              [&](Entry& e) {
                                backend::RestAccount account;
                                e.Text("phone", &account.phone);
                                e.Text("password", &account.password);
                                e.Number("balance", &account.rupees);
                                account.fullName = "Scenario Player";
                                e.Text("fullName", &account.fullName, false);
                                account.email = account.phone + "@example.com";
                                e.Text("email", &account.email, false);
                                out.accounts.push_back(std::move(account));
                              }) &&
                    EachEntry(given, "players", error,
                              [&](Entry& e) {
                                Player player;
                                e.Text("name", &player.name);
                                e.Text("password", &player.password);
                                player.nick = player.name;
                                e.Text("nick", &player.nick, false);
                                e.Number("coins", &player.coins);
                                out.players.push_back(std::move(player));
                              }) &&
                    EachEntry(given, "tickets", error, [&](Entry& e) {
                      Ticket ticket;
                      e.Text("nick", &ticket.nick);
                      e.Text("title", &ticket.title);
                      e.Text("content", &ticket.content);
                      e.Text("reply", &ticket.reply, false);
                      out.tickets.push_back(std::move(ticket));
                    });
  if (!read) return std::nullopt;
  if (given.contains("settings")) {
    auto step = ParseStep(Json{{"setting", given["settings"]}}, error);
    if (!step) {
      *error = "given.settings: " + *error;
      return std::nullopt;
    }
    out.settings = std::get<steps::Setting>(std::move(*step));
  }
  return out;
}

bool ScenarioGiven::Seed(backend::LocalBackend& server, std::string* error) const {
  auto fail = [&](const char* list, std::size_t i, const backend::Error& why) {
    *error = "given." + std::string(list) + "[" + std::to_string(i) + "]: " + why.message;
    return false;
  };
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
    if (t.reply.empty()) continue;
    if (auto replied = server.ReplyToTicket(*id, t.reply); !replied) {
      return fail("tickets", i, replied.error());
    }
  }
  return true;
}
