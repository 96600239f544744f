/*
 * Keeps coin balances in the engine's stored settings, with coins_ as a copy of the balance last
 * loaded or changed. DeductCoins and AddCoins both read the stored balance, check the request,
 * gather every value to write into one map and save it with a single SetValues call. Only after
 * that save succeeds do they update coins_ and raise onChanged, so listeners never see a balance
 * that was not stored.
 */
#include "fpsclient/kit/coin_purse.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/per_run.h"

namespace fpsclient::kit {
namespace {

engine::StoredSettings& Settings() {
  return engine::Engine::Current()->settings();
}

int Stored(const std::string& name) {
  return Settings().GetInt(CoinPurse::KeyFor(name), 0);
}

// Splits the stored list into one ID per line, in stored order, which is oldest first; blank lines
// are dropped.
std::vector<std::string> CreditedIDs() {
  std::vector<std::string> ids;
  std::istringstream lines(Settings().GetString(CoinPurse::kCreditedKey));
  for (std::string id; std::getline(lines, id);) {
    if (!id.empty()) ids.push_back(id);
  }
  return ids;
}

engine::Error Refused(engine::ErrorCode code, const std::string& what, const std::string& why) {
  engine::Debug::LogWarning("Coin purse: cannot " + what + ": " + why);
  return engine::Error{code, "cannot " + what + ": " + why};
}

}  // namespace

CoinPurse* CoinPurse::Instance() {
  static engine::PerRun<CoinPurse> purse;
  return purse.Get([] { return std::make_unique<CoinPurse>(); });
}

std::string CoinPurse::KeyFor(const std::string& name) {
  return "kit.coins." + name;
}

// Writes nothing: it only switches coins_ to this name's balance and tells the listeners.
void CoinPurse::LoadCoins(const std::string& name) {
  coins_ = Stored(name);
  onChanged.Invoke();
}

engine::Result<void> CoinPurse::DeductCoins(const std::string& name, int amount,
                                            const Alongside& alongside) {
  const int balance = Stored(name);
  const std::string what =
      "take " + std::to_string(amount) + " coins from " + std::to_string(balance) + " of " + name;
  if (amount < 0) return Refused(engine::ErrorCode::WrongType, what, "a negative amount");
  // Taking the whole balance is allowed and leaves 0; taking 50 from 30 is refused.
  if (amount > balance) return Refused(engine::ErrorCode::TooLarge, what, "not enough coins");
  Alongside values = alongside;
  // Set after the copy, so the purse's own balance wins if alongside holds the same key.
  values[KeyFor(name)] = balance - amount;
  if (auto saved = Settings().SetValues(values); !saved) {
    return Refused(saved.error().code, what, saved.error().message);
  }
  coins_ = balance - amount;
  onChanged.Invoke();
  return {};
}

engine::Result<void> CoinPurse::AddCoins(const std::string& name, int amount,
                                         const std::string& transactionID,
                                         const Alongside& alongside) {
  const int balance = Stored(name);
  const std::string what =
      "add " + std::to_string(amount) + " coins to " + std::to_string(balance) + " of " + name;
  if (amount < 0) return Refused(engine::ErrorCode::WrongType, what, "a negative amount");
  // Written as a subtraction because balance + amount could itself overflow. The negative check
  // above has to come first, since it keeps max - amount in range.
  if (balance > std::numeric_limits<int>::max() - amount) {
    return Refused(engine::ErrorCode::TooLarge, what, "past the largest balance");
  }
  Alongside values = alongside;
  values[KeyFor(name)] = balance + amount;
  if (!transactionID.empty()) {
    // IDs are stored one a line, so one holding a line break would read back as two different IDs.
    if (transactionID.find_first_of("\r\n") != std::string::npos) {
      return Refused(engine::ErrorCode::Malformed, what, "the transaction ID holds a line break");
    }
    std::vector<std::string> ids = CreditedIDs();
    if (std::find(ids.begin(), ids.end(), transactionID) != ids.end()) {
      return Refused(engine::ErrorCode::Malformed, what,
                     "transaction " + transactionID + " is already credited");
    }
    ids.push_back(transactionID);
    // With 256 IDs stored, a new one makes 257, so from is 1 and the oldest is dropped.
    const std::size_t from = ids.size() > kCreditedKept ? ids.size() - kCreditedKept : 0;
    std::string kept;
    for (std::size_t i = from; i < ids.size(); ++i)
      kept += ids[i] + "\n";
    values[kCreditedKey] = kept;
  }
  // Balance, credited IDs and alongside values go in one call; splitting it could store a credit
  // without its ID.
  if (auto saved = Settings().SetValues(values); !saved) {
    return Refused(saved.error().code, what, saved.error().message);
  }
  coins_ = balance + amount;
  onChanged.Invoke();
  return {};
}

bool CoinPurse::Credited(const std::string& transactionID) const {
  // A credit without an ID is never listed, so an empty ID has no match to look for.
  if (transactionID.empty()) return false;
  const std::vector<std::string> ids = CreditedIDs();
  return std::find(ids.begin(), ids.end(), transactionID) != ids.end();
}

}  // namespace fpsclient::kit
