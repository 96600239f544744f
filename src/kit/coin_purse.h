#pragma once
// The kit's coin purse on the device: one balance per player name, kept in stored settings under
// KeyFor(name). Every change re-reads the stored balance of the name first, so two screens that
// spend from one purse never write over each other's change. Main thread only.

#include <string>

namespace kit {

class CoinPurse {
 public:
  // The purse of the running engine; nullptr without one.
  static CoinPurse* Instance();
  static std::string KeyFor(const std::string& name);

  // Makes the balance stored for the name (0 when none is) the current balance.
  void LoadCoins(const std::string& name);
  int GetCoins() const { return coins_; }
  // Take amount from / give amount to the name's stored balance, which becomes the current one.
  // Refused with a warning, changing nothing, when the amount is negative, when a deduction would
  // go below zero, or when an addition would go past the largest balance.
  bool DeductCoins(const std::string& name, int amount);
  bool AddCoins(const std::string& name, int amount);

 private:
  int coins_ = 0;
};

}  // namespace kit
