#pragma once
// The kit's coin purse on the device: one balance per player name, kept in stored settings under
// KeyFor(name). Every change re-reads the stored balance of the name first, so two screens that
// spend from one purse never write over each other's change. Main thread only.
//
// A credit for a store purchase carries the store's transaction ID, which is stored in the same
// save as the new balance: after a kill at any moment either both are on the disk or neither, so
// a purchase the store reports again can be told apart from a new one (Credited) and is never
// credited twice. A screen that spends or gives back coins for something of its own saves its
// record of it the same way, with the change (alongside).

#include <cstddef>
#include <map>
#include <string>

#include "fpsclient/platform/engine/result.h"
#include "fpsclient/platform/engine/stored_settings.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::kit {

class CoinPurse {
 public:
  // The purse of the running engine; nullptr without one.
  static CoinPurse* Instance();
  static std::string KeyFor(const std::string& name);
  // The stored key of the credited transaction IDs, one a line, oldest first.
  static constexpr const char* kCreditedKey = "kit.purchases.credited";
  // How many credited transaction IDs are kept (the oldest go first). The store reports a
  // purchase again only until it is confirmed, which follows its credit at once, so an ID is
  // needed for far fewer credits than this.
  static constexpr std::size_t kCreditedKept = 256;
  // Stored settings saved in the same write as a change of balance, never without it; keys of the
  // caller's own, not the purse's.
  using Alongside = std::map<std::string, engine::StoredSettings::Value>;

  // Makes the balance stored for the name (0 when none is) the current balance.
  void LoadCoins(const std::string& name);
  int GetCoins() const { return coins_; }
  // Take amount from / give amount to the name's stored balance, which becomes the current one.
  // Refused with a warning, changing nothing, when the amount is negative (WrongType), when a
  // deduction would go below zero or an addition past the largest balance (TooLarge), when the
  // transaction is already credited or its ID holds a line break (Malformed), or when the settings
  // cannot be saved (Io). An empty transaction ID is a credit that is not a store purchase. The
  // alongside values are stored exactly when the change is.
  engine::Result<void> DeductCoins(const std::string& name, int amount,
                                   const Alongside& alongside = {});
  engine::Result<void> AddCoins(const std::string& name, int amount,
                                const std::string& transactionID = {},
                                const Alongside& alongside = {});
  // Whether a credit with this store transaction ID has been stored.
  bool Credited(const std::string& transactionID) const;

  // Raised after the current balance is loaded or changed, so every screen that shows it follows,
  // whichever screen made the change.
  engine::Event<> onChanged;

 private:
  int coins_ = 0;
};

}  // namespace fpsclient::kit
