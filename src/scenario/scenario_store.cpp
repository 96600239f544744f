// The scenario steps and expectations of the phone's store, the networking service's nick name,
// the kit's coin purse and its class loadout.

#include <algorithm>
#include <array>
#include <utility>

#include "fpsclient/kit/class_loadout.h"
#include "fpsclient/kit/coin_purse.h"
#include "fpsclient/platform/net/network_service.h"
#include "fpsclient/scenario/scenario.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;
using Kind = purchasing::Store::Outcome::Kind;

// Pairs the member name a store step may carry with the outcome kind it sets. "failStart" is not
// in the table because Read handles it before the table is searched.
constexpr std::array<std::pair<const char*, Kind>, 4> kActions{{
    {"approve", Kind::Approve},
    {"fail", Kind::Fail},
    {"cancel", Kind::Cancel},
    {"pending", Kind::Pending},
}};

constexpr const char* kStoreUsage =
    "\"store\" takes {\"approve\"|\"cancel\"|\"pending\": ID}, {\"fail\": ID, \"reason\": NAME} or "
    "{\"failStart\": NAME}";

constexpr const char* kSlots[] = {"primary", "secondary", "perks"};

// The type is tested first because reading a string out of another JSON type throws.
bool IsText(const Json& v) {
  return v.is_string() && !v.get<std::string>().empty();
}

// Any name but "primary" and "secondary" reads the perks slot, so callers must pass a name from
// kSlots; the Read for Loadout lets no other through.
int LoadoutSlot(const kit::ClassLoadout& loadout, const std::string& slot) {
  return slot == "primary"     ? loadout.primary()
         : slot == "secondary" ? loadout.secondary()
                               : loadout.perks();
}

}  // namespace

namespace steps {

// Returns nullopt once the step is read and a message for the scenario's author otherwise.
// "failStart" is tried first, then the four actions of kActions; an object with none of these
// names gets the usage text.
std::optional<std::string> Read(const Json& v, Store& out) {
  if (!v.is_object() || v.empty()) return kStoreUsage;
  if (v.size() == 1 && v.contains("failStart")) {
    const Json& reason = v["failStart"];
    // A reason that is not a string and a name that is not known both end as nullopt, so one
    // message serves both.
    auto failure = reason.is_string() ? purchasing::StartFailureNamed(reason.get<std::string>())
                                      : std::nullopt;
    if (!failure)
      return "\"failStart\" takes a reason: PurchasingUnavailable, "
             "NoProductsAvailable or AppNotKnown";
    out.action = "failStart";
    out.reason = reason.get<std::string>();
    out.startFailure = *failure;
    return std::nullopt;
  }
  for (const auto& [name, kind] : kActions) {
    if (!v.contains(name)) continue;
    // Only "fail" may have a second member. {"fail": "a", "reason": "b"} needs 2 members, while
    // {"approve": "a", "reason": "b"} still needs 1 and is refused on the next line.
    const std::size_t members = kind == Kind::Fail && v.contains("reason") ? 2 : 1;
    // The exact size also refuses two actions in one step: {"approve": "a", "cancel": "b"} matches
    // "approve" first, needs 1 member and has 2.
    if (v.size() != members || !IsText(v[name])) return kStoreUsage;
    out.action = name;
    out.product = v[name].get<std::string>();
    out.outcome.kind = kind;
    if (members == 2) {
      auto reason = v["reason"].is_string()
                        ? purchasing::PurchaseFailureNamed(v["reason"].get<std::string>())
                        : std::nullopt;
      if (!reason) return "\"reason\" takes a purchase failure such as PaymentDeclined";
      out.reason = v["reason"].get<std::string>();
      out.outcome.reason = *reason;
    }
    return std::nullopt;
  }
  return kStoreUsage;
}

// The inverse of Read: the one-pair list becomes an object such as {"cancel": "a"}. The reason is
// written only when there is one, so a plain "fail" comes back without it.
Json Written(const Store& step) {
  if (step.action == "failStart") return {{"failStart", step.reason}};
  Json written = {{step.action, step.product}};
  if (!step.reason.empty()) written["reason"] = step.reason;
  return written;
}

// Reads the members in turn and stops at the first bad one, so out may be partly filled when a
// message is returned.
std::optional<std::string> Read(const Json& v, Purchases& out) {
  constexpr const char* kUsage =
      "\"purchases\" takes {\"unconfirmed\": N, \"deferred\": N, \"charged\": {ID: N}}, any of the "
      "three";
  // The upper bound keeps the later get<int>() from cutting a count short. The integer test comes
  // first, so 1.5 or "1" is refused before it is converted.
  auto count = [](const Json& n) {
    return n.is_number_integer() && n.get<long long>() >= 0 && n.get<long long>() <= INT32_MAX;
  };
  if (!v.is_object() || v.empty()) return kUsage;
  for (auto& [key, value] : v.items()) {
    // A known name with a bad value fails this test too and drops through to the usage text, as an
    // unknown name does. An empty "charged" object is refused the same way.
    if ((key == "unconfirmed" || key == "deferred") && count(value)) {
      (key == "unconfirmed" ? out.unconfirmed : out.deferred) = value.get<int>();
    } else if (key == "charged" && value.is_object() && !value.empty()) {
      for (auto& [product, n] : value.items()) {
        if (!count(n)) return kUsage;
        out.charged.emplace_back(product, n.get<long long>());
      }
    } else {
      return kUsage;
    }
  }
  return std::nullopt;
}

// Tests whether a count is present, not whether it is zero: an expected "unconfirmed" of 0 is
// written, and a count the step never gave is left out.
Json Written(const Purchases& step) {
  Json written = Json::object();
  if (step.unconfirmed) written["unconfirmed"] = *step.unconfirmed;
  if (step.deferred) written["deferred"] = *step.deferred;
  for (auto& [product, n] : step.charged)
    written["charged"][product] = n;
  return written;
}

std::optional<std::string> Read(const Json& v, NickName& out) {
  if (!IsText(v)) return "\"nickName\" takes a name";
  out.name = v.get<std::string>();
  return std::nullopt;
}

Json Written(const NickName& step) {
  return step.name;
}

}  // namespace steps

namespace expect {

std::optional<std::string> Read(const Json& v, Coins& out) {
  bool typed = v.is_object() && !v.empty();
  // The typed test guards the loop against values that are no object, since it.key() exists only
  // for object members. The first value that is not an integer ends the loop and leads to the
  // message below.
  for (auto it = v.begin(); typed && it != v.end(); ++it) {
    typed = it->is_number_integer();
    if (typed) out.purses.emplace_back(it.key(), it->get<long long>());
  }
  if (!typed) return "\"coins\" expects {NAME: COINS, ...}";
  return std::nullopt;
}

Json Written(const Coins& e) {
  Json purses = Json::object();
  for (auto& [name, coins] : e.purses)
    purses[name] = coins;
  return purses;
}

std::optional<std::string> Read(const Json& v, Loadout& out) {
  bool typed = v.is_object() && !v.empty();
  for (auto it = v.begin(); typed && it != v.end(); ++it) {
    // The name is checked before the number is stored, so each entry in out.slots has one of the
    // three names in kSlots.
    const bool slot = std::find(std::begin(kSlots), std::end(kSlots), it.key()) != std::end(kSlots);
    typed = slot && it->is_number_integer();
    if (typed) out.slots.emplace_back(it.key(), it->get<long long>());
  }
  if (!typed) return "\"loadout\" expects {\"primary\"|\"secondary\"|\"perks\": GUN ID, ...}";
  return std::nullopt;
}

Json Written(const Loadout& e) {
  Json slots = Json::object();
  for (auto& [slot, gun] : e.slots)
    slots[slot] = gun;
  return slots;
}

}  // namespace expect

// Reports the first purse that differs and leaves the rest unchecked; nullopt means that all of
// them match.
ExpectationCheck::Failure ExpectationCheck::operator()(const expect::Coins& e) const {
  for (auto& [name, wanted] : e.purses) {
    // Reads the stored setting, not the balance a purse holds in memory. A name with no stored
    // purse counts as 0 coins, so expecting 0 also holds for a player never credited.
    const int stored = runner.engine().settings().GetInt(kit::CoinPurse::KeyFor(name), 0);
    if (stored != wanted) {
      return "the purse of " + QuotedText(name) + " holds " + std::to_string(stored) +
             " coins, expected " + std::to_string(wanted);
    }
  }
  return std::nullopt;
}

// Compares the gun IDs the kit holds now, not the armory's save file, and stops at the first slot
// that differs.
ExpectationCheck::Failure ExpectationCheck::operator()(const expect::Loadout& e) const {
  for (auto& [slot, wanted] : e.slots) {
    const int actual = LoadoutSlot(*kit::ClassLoadout::Instance(), slot);
    if (actual != wanted) {
      return "the loadout's " + slot + " gun is " + std::to_string(actual) + ", expected " +
             std::to_string(wanted);
    }
  }
  return std::nullopt;
}

// A start failure concerns the whole store, while the other actions set the outcome for one
// product ID. The empty result carries neither a held line nor a failure.
StepResult ScenarioRunner::Do(const steps::Store& step) {
  purchasing::Store* store = purchasing::Store::Current();
  if (step.action == "failStart") {
    store->FailNextStart(step.startFailure);
  } else {
    store->SetOutcome(step.product, step.outcome);
  }
  return {};
}

StepResult ScenarioRunner::Do(const steps::NickName& step) {
  net::NetworkService::SetLocalNickName(step.name);
  return {};
}

// Checks only what the step names: a count left out is not compared, so other purchases in the
// store do not fail the step.
StepResult ScenarioRunner::Do(const steps::Purchases& step) {
  const purchasing::Store& store = *purchasing::Store::Current();
  StepResult result;
  // Files each comparison under held or failures and goes on, so one step can report several
  // mismatches at once.
  auto check = [&](long long actual, long long wanted, const std::string& what) {
    const std::string said = "the store holds " + std::to_string(actual) + " " + what;
    if (actual == wanted) {
      result.held.push_back(said);
    } else {
      result.failures.push_back(said + ", expected " + std::to_string(wanted));
    }
  };
  if (step.unconfirmed) {
    check(static_cast<long long>(store.unconfirmed().size()), *step.unconfirmed,
          "purchase(s) charged and not confirmed by the game");
  }
  if (step.deferred) {
    check(static_cast<long long>(store.deferred().size()), *step.deferred, "deferred purchase(s)");
  }
  for (auto& [product, wanted] : step.charged) {
    // A product the store has no charge for counts as 0, which lets a step state that nothing was
    // charged with {"charged": {"a": 0}}.
    auto it = store.charged().find(product);
    check(it == store.charged().end() ? 0 : it->second, wanted,
          "charged purchase(s) of " + QuotedText(product));
  }
  return result;
}

}  // namespace fpsclient
