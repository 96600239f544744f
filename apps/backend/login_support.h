#pragma once
// The login server's support script: a player (named by nick name) writes one ticket at a time,
// reads the staff's reply to the open ticket, and closes it.

#include <string>

#include "backend/context.h"
#include "backend/login_common.h"

namespace backend {

class LoginSupport {
 public:
  explicit LoginSupport(Context& context) : context_(context) {}
  void Register(Scripts& posts);
  // The staff's side: answer a ticket. False when there is no such open ticket.
  bool Reply(int ticketId, const std::string& reply);

 private:
  TextReply Support(const FormRequest& request);
  TextReply Submit(const FormRequest& request);
  TextReply OpenTicket(const FormRequest& request);
  TextReply Close(const FormRequest& request);

  Context& context_;
};

}  // namespace backend
