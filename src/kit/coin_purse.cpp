#include "kit/coin_purse.h"

#include <limits>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/per_run.h"

namespace kit {
namespace {

int Stored(const std::string& name) {
  return engine::Engine::Current()->settings().GetInt(CoinPurse::KeyFor(name), 0);
}

}  // namespace

CoinPurse* CoinPurse::Instance() {
  static engine::PerRun<CoinPurse> purse;
  return purse.Get([] { return std::make_unique<CoinPurse>(); });
}

std::string CoinPurse::KeyFor(const std::string& name) {
  return "kit.coins." + name;
}

void CoinPurse::LoadCoins(const std::string& name) {
  coins_ = Stored(name);
}

bool CoinPurse::DeductCoins(const std::string& name, int amount) {
  const int balance = Stored(name);
  if (amount < 0 || amount > balance) {
    engine::Debug::LogWarning("Coin purse: cannot take " + std::to_string(amount) + " coins from " +
                              std::to_string(balance) + " of " + name);
    return false;
  }
  coins_ = balance - amount;
  engine::Engine::Current()->settings().SetInt(KeyFor(name), coins_);
  return true;
}

bool CoinPurse::AddCoins(const std::string& name, int amount) {
  const int balance = Stored(name);
  if (amount < 0 || balance > std::numeric_limits<int>::max() - amount) {
    engine::Debug::LogWarning("Coin purse: cannot add " + std::to_string(amount) + " coins to " +
                              std::to_string(balance) + " of " + name);
    return false;
  }
  coins_ = balance + amount;
  engine::Engine::Current()->settings().SetInt(KeyFor(name), coins_);
  return true;
}

}  // namespace kit
