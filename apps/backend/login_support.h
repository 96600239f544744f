#pragma once
// The login server's support script: a player (named by nick name) writes one ticket at a time,
// reads the staff's reply to the open ticket, and closes it.

#include <string>

#include "backend/context.h"
#include "backend/login_common.h"
#include "backend/result.h"

namespace fpsclient::backend {

class LoginSupport {
 public:
  explicit LoginSupport(Context& context) : context_(context) {}
  // The staff's side: answer a ticket. NotFound when there is no such open ticket.
  Result<void> Reply(int ticketId, const std::string& reply);
  // A new open ticket from the nick name: its id. Conflict when one is open already, Invalid when
  // a text is empty; the message is the script's answer.
  Result<int> Open(const std::string& nick, const std::string& title, const std::string& content);
  // Route handlers, bound to their routes in login_server.cpp.
  TextReply Support(const FormRequest& request);

 private:
  TextReply Submit(const FormRequest& request);
  TextReply OpenTicket(const FormRequest& request);
  TextReply Close(const FormRequest& request);

  Context& context_;
};

}  // namespace fpsclient::backend
