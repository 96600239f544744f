#pragma once
// REST endpoints that move money in or out of a wallet: withdrawals and captured payments.
// Balances are whole rupees; both amounts travel in hundredths of a rupee.

#include "backend/context.h"
#include "backend/rest_common.h"

namespace fpsclient::backend {

class RestWallet {
 public:
  explicit RestWallet(Context& context) : context_(context) {}
  // Route handlers, bound to their routes in rest_api.cpp.
  OrderedJson Withdraw(const Json& body);
  OrderedJson CapturePayment(const Json& body);

 private:
  Context& context_;
};

}  // namespace fpsclient::backend
