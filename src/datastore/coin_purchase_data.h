#pragma once
// One store purchase of coins, as the data store records it on the login server (JSON).

#include <string>

#include "fpsclient/platform/engine/record_json.h"

namespace fpsclient {

struct CoinPurchaseData {
  std::string productID;  // the store's product of the coin pack
  int coins = 0;          // coins bought
  std::string receipt;    // the store's receipt
};

FPS_RECORD(CoinPurchaseData, productID, coins, receipt)

}  // namespace fpsclient