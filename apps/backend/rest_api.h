#pragma once
// The REST side: POST /api/<endpoint> with a JSON body. Checks the API key of every request
// whose record carries one, then hands the body to the endpoint's handler.

#include <string>

#include "backend/context.h"
#include "backend/rest_accounts.h"
#include "backend/rest_common.h"
#include "backend/rest_games.h"
#include "backend/rest_wallet.h"

namespace fpsclient::backend {

struct JsonReply {
  int status = 200;
  OrderedJson body;
};

class RestApi {
 public:
  explicit RestApi(Context& context);
  JsonReply Handle(const std::string& endpoint, const std::string& body);
  RestAccounts& accounts() { return accounts_; }

 private:
  Context& context_;
  RestAccounts accounts_;
  RestWallet wallet_;
  RestGames games_;
  Endpoints endpoints_;
};

}  // namespace fpsclient::backend
