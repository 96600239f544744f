#pragma once
// REST endpoints of paid matches: game sessions with their entry fee, the results that settle
// them, the match history, and the two activity reports.

#include <cstdint>

#include "backend/context.h"
#include "backend/rest_common.h"

namespace fpsclient::backend {

class RestGames {
 public:
  static constexpr int kEntryFee = 20;  // rupees

  explicit RestGames(Context& context) : context_(context) {}
  // Route handlers, bound to their routes in rest_api.cpp.
  OrderedJson RequestGameSession(const Json& body);
  OrderedJson StoreGameSessionData(const Json& body);
  OrderedJson History(const Json& body);
  OrderedJson BetActivity(const Json& body);
  OrderedJson PlayActivity(const Json& body);

 private:
  // Pays out a session whose two results are in. Caller holds the transaction.
  void Settle(const std::string& sessionId, std::int64_t bet);

  Context& context_;
};

}  // namespace fpsclient::backend
