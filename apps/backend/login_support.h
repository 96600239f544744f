#pragma once
// The login server's support script: a player (named by nick name) writes one ticket at a time,
// reads the staff's reply to the open ticket, and closes it.

#include <optional>
#include <string>

#include "backend/context.h"
#include "backend/login_common.h"

namespace backend {

class LoginSupport {
 public:
  explicit LoginSupport(Context& context) : context_(context) {}
  // The staff's side: answer a ticket. False when there is no such open ticket.
  bool Reply(int ticketId, const std::string& reply);
  // A new open ticket from the nick name: its id, or nullopt with why in *error (one is open
  // already, or a text is empty).
  std::optional<int> Open(const std::string& nick, const std::string& title,
                          const std::string& content, std::string* error);
  // Route handlers, bound to their routes in login_server.cpp.
  TextReply Support(const FormRequest& request);

 private:
  TextReply Submit(const FormRequest& request);
  TextReply OpenTicket(const FormRequest& request);
  TextReply Close(const FormRequest& request);

  Context& context_;
};

}  // namespace backend
