/*
 * Keeps support tickets, one table row for each. Support checks the request hash and sends the
 * player's call to Submit, OpenTicket or Close by type, while Reply is called with a ticket ID and
 * takes no form. Open inserts the row, Reply fills in the answer, OpenTicket reads both texts, and
 * Close clears the open flag, after which the other queries no longer find the ticket.
 */
#include "backend/login_support.h"

#include <algorithm>

namespace fpsclient::backend {

namespace {

// The ticket reply is "|"-separated without escaping; a "|" typed by a player or the staff is
// shown as "/" rather than breaking the layout.
std::string FieldSafe(std::string text) {
  std::replace(text.begin(), text.end(), '|', '/');
  return text;
}

}  // namespace

TextReply LoginSupport::Support(const FormRequest& request) {
  if (!HashChecks(context_, request, request.Field("name"))) return BadHash();
  std::string type = request.Field("type");
  if (type == "1") return Submit(request);
  if (type == "2") return OpenTicket(request);
  if (type == "5") return Close(request);
  return {200, "Unknown type"};
}

TextReply LoginSupport::Submit(const FormRequest& request) {
  // The error text of Open goes to the game unchanged, so new messages there must avoid the reply
  // markers listed in login_common.h.
  auto opened = Open(request.Field("name"), request.Field("title"), request.Field("content"));
  if (opened) return {200, "success"};
  return {200, opened.error().message};
}

Result<int> LoginSupport::Open(const std::string& nick, const std::string& title,
                               const std::string& content) {
  // Trimming serves this test only; the title and content are stored as typed.
  if (nick.empty() || Trimmed(title).empty() || Trimmed(content).empty()) {
    return Error{ErrorKind::Invalid, "Empty title or message"};
  }
  Database& db = *context_.db;
  // The transaction spans the test and the insert, so two submissions at once cannot both find no
  // open ticket.
  Transaction tx(db);
  if (Statement(db, "SELECT 1 FROM support_tickets WHERE nick = ? AND open = 1", nick).Next()) {
    return Error{ErrorKind::Conflict, "A ticket is open already"};
  }
  Statement(db, "INSERT INTO support_tickets (nick, title, content) VALUES (?, ?, ?)", nick, title,
            content)
      .Run();
  auto id = db.LastInsertId();
  tx.Commit();
  context_.Log("support: ticket " + std::to_string(id) + " from " + nick + ": " + Trimmed(title));
  return static_cast<int>(id);
}

TextReply LoginSupport::OpenTicket(const FormRequest& request) {
  auto lock = context_.db->Lock();
  Statement s(*context_.db,
              "SELECT content, reply, id FROM support_tickets WHERE nick = ? AND open = 1 "
              "ORDER BY id DESC LIMIT 1",
              request.Field("name"));
  if (!s.Next()) return {200, "none"};
  // The ID comes last, and the player sends it back to Close. Content "a|b", answer "ok" and ID 7
  // give "reply|a/b|ok|7".
  return {200, "reply|" + FieldSafe(s.Text(0)) + "|" + FieldSafe(s.Text(1)) + "|" + s.Text(2)};
}

TextReply LoginSupport::Close(const FormRequest& request) {
  auto id = ParseInt(request.Field("id"));
  if (!id) return {200, "Ticket not found"};
  auto lock = context_.db->Lock();
  // The nick name is part of the condition, so another player's ticket ID changes no row and is
  // answered like an unknown one.
  Statement(*context_.db,
            "UPDATE support_tickets SET open = 0 WHERE id = ? AND nick = ? AND open = 1", *id,
            request.Field("name"))
      .Run();
  if (context_.db->Changes() != 1) return {200, "Ticket not found"};
  context_.Log("support: ticket " + std::to_string(*id) + " closed");
  return {200, "success"};
}

Result<void> LoginSupport::Reply(int ticketId, const std::string& reply) {
  auto lock = context_.db->Lock();
  // A second answer to an open ticket overwrites the first.
  Statement(*context_.db, "UPDATE support_tickets SET reply = ? WHERE id = ? AND open = 1", reply,
            ticketId)
      .Run();
  if (context_.db->Changes() == 1) return {};
  return Error{ErrorKind::NotFound, "no open ticket " + std::to_string(ticketId)};
}

}  // namespace fpsclient::backend
