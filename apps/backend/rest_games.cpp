/*
 * Runs two-player matches for a fee. RequestGameSession takes the fee and seats the player in a
 * waiting session or opens a new one; StoreGameSessionData records a player's result, and the
 * second result makes Settle pay out. Each of the two works inside one transaction, so the fee and
 * the seat, or the result and the payout, are committed together. BetActivity and PlayActivity are
 * a separate pair, joined by a token, that records a stake and its outcome without changing a
 * wallet.
 */
#include "backend/rest_games.h"

#include <cmath>
#include <optional>
#include <vector>

#include "backend/common.h"

namespace fpsclient::backend {

namespace {

struct GameResult {
  std::int64_t userId;
  bool qualifies;  // finished without crashing
  double finishTime;
};

// Keeps a wallet within 32 bits by testing for room in the update itself: a credit of 40 needs a
// balance of at most 2147483607. When no row changes the throw carries the caller past its Commit,
// so a session is not marked settled without its payout.
void Credit(Database& db, std::int64_t userId, std::int64_t rupees) {
  Statement(db, "UPDATE rest_users SET wallet = wallet + ? WHERE id = ? AND wallet <= ? - ?",
            rupees, userId, INT32_MAX, rupees)
      .Run();
  if (db.Changes() != 1) throw DbError("wallet of user " + std::to_string(userId) + " is full");
}

}  // namespace

OrderedJson RestGames::RequestGameSession(const Json& body) {
  auto session = IntMember(body, "userId");
  auto gameId = IntMember(body, "gameId");
  // An absent betAmount compares unequal to the fee, so it is refused like a wrong one.
  if (!session || !gameId || IntMember(body, "betAmount") != kEntryFee) return Status(0);
  Database& db = *context_.db;
  Transaction tx(db);
  // The wire's userId is the sign-in number; from here on, wallets and seats go by the account id
  // it maps to.
  auto id = SessionAccount(db, *session);
  if (!id) return Status(0);
  // The balance test and the debit are one statement: a wallet of 20 goes to 0, while one of 19
  // matches no row and the request is refused.
  Statement(db, "UPDATE rest_users SET wallet = wallet - ? WHERE id = ? AND wallet >= ?", kEntryFee,
            *id, kEntryFee)
      .Run();
  if (db.Changes() != 1) {
    context_.Log("api requestGameSession: user " + std::to_string(*id) + " cannot pay the fee");
    return Status(0);
  }
  std::string sessionId;
  {
    // The longest-waiting session of the same game and fee is filled first. Sessions the caller
    // opened are left out, so nobody plays against himself; asking again while waiting opens
    // another session.
    Statement waiting(db,
                      "SELECT session_id FROM game_sessions WHERE game_id = ? AND bet = ? AND "
                      "player2 IS NULL AND player1 <> ? ORDER BY id LIMIT 1",
                      *gameId, kEntryFee, *id);
    if (waiting.Next()) sessionId = waiting.Text(0);
  }
  // The slot doubles as the answer's status: 1 for the player who opened the session, 2 for the
  // one who joined it, with 0 left for refusals.
  int slot = 2;
  if (!sessionId.empty()) {
    Statement(db, "UPDATE game_sessions SET player2 = ? WHERE session_id = ?", *id, sessionId)
        .Run();
  } else {
    slot = 1;
    sessionId = RandomToken();
    Statement(db,
              "INSERT INTO game_sessions (session_id, game_id, bet, player1) VALUES (?, ?, ?, ?)",
              sessionId, *gameId, kEntryFee, *id)
        .Run();
  }
  tx.Commit();
  context_.Log("api requestGameSession: user " + std::to_string(*id) + " paid Rs. " +
               std::to_string(kEntryFee) + ", slot " + std::to_string(slot) + " of session " +
               sessionId);
  return OrderedJson{{"status", slot}, {"sessionId", sessionId}};
}

OrderedJson RestGames::StoreGameSessionData(const Json& body) {
  auto session = IntMember(body, "userId");
  auto gameId = IntMember(body, "gameId");
  auto sessionId = TextMember(body, "sessionId");
  auto data = body.find("data");
  if (!session || !gameId || !sessionId || data == body.end() || !data->is_object()) {
    return Status(0);
  }
  // Both flags must be JSON integers; true or false reads as missing and refuses the report.
  auto crashed = IntMember(*data, "hasCrashed");
  auto finished = IntMember(*data, "hasFinished");
  auto time = NumberMember(*data, "finishTime");
  // The lower time wins, so a negative one would beat every real run.
  if (!crashed || !finished || !time || !std::isfinite(*time) || *time < 0) return Status(0);

  Database& db = *context_.db;
  Transaction tx(db);
  auto id = SessionAccount(db, *session);
  if (!id) return Status(0);
  std::int64_t bet = 0;
  {
    // The bet comes from the session's row, not from the request. A result is taken only from one
    // of the two seated players, once the second seat is filled and while the session is
    // unsettled.
    Statement session(db,
                      "SELECT bet FROM game_sessions WHERE session_id = ? AND game_id = ? AND "
                      "settled = 0 AND player2 IS NOT NULL AND (player1 = ? OR player2 = ?)",
                      *sessionId, *gameId, *id, *id);
    if (!session.Next()) return Status(0);
    bet = session.Int(0);
  }
  // The first report stands: a repeat is ignored instead of overwriting it, so a player cannot
  // improve a time afterwards.
  Statement(db,
            "INSERT OR IGNORE INTO game_results (session_id, user_id, has_crashed, finish_time, "
            "has_finished) VALUES (?, ?, ?, ?, ?)",
            *sessionId, *id, *crashed, *time, *finished)
      .Run();
  if (db.Changes() != 1) return Status(0);  // this player's result is in already
  Settle(*sessionId, bet);
  // 2 means undecided, which the first player to report gets. The second gets 1 for a win and 0
  // otherwise, including when both fees went back. The row is read again because Settle returns
  // nothing.
  int winStatus = 2;
  {
    Statement outcome(db, "SELECT settled, winner FROM game_sessions WHERE session_id = ?",
                      *sessionId);
    if (outcome.Next() && outcome.Int(0) == 1) winStatus = outcome.Int(1) == *id ? 1 : 0;
  }
  tx.Commit();
  context_.Log("api storeGameSessionData: user " + std::to_string(*id) + " in session " +
               *sessionId + ", winStatus " + std::to_string(winStatus));
  return OrderedJson{{"status", 1}, {"winStatus", winStatus}};
}

// Called after every stored result, but acts only once both are in. With a bet of 20, times of
// 62.0 and 58.3 pay 40 to the second player; if the second crashed, the first gets the 40 whatever
// his time.
void RestGames::Settle(const std::string& sessionId, std::int64_t bet) {
  Database& db = *context_.db;
  std::vector<GameResult> results;
  {
    // Rows come in the order they were stored, which the tie rule below depends on.
    Statement s(db,
                "SELECT user_id, has_finished = 1 AND has_crashed = 0, finish_time FROM "
                "game_results WHERE session_id = ? ORDER BY rowid",
                sessionId);
    while (s.Next())
      results.push_back({s.Int(0), s.Int(1) == 1, s.Real(2)});
  }
  if (results.size() < 2) return;
  const GameResult& a = results[0];
  const GameResult& b = results[1];
  std::optional<std::int64_t> winner;
  // An equal time goes to a, the player whose result arrived first.
  if (a.qualifies && (!b.qualifies || a.finishTime <= b.finishTime)) {
    winner = a.userId;
  } else if (b.qualifies) {
    winner = b.userId;
  }
  if (winner) {
    Credit(db, *winner, 2 * bet);
  } else {
    // Nobody finished: nobody won, so both fees go back.
    Credit(db, a.userId, bet);
    Credit(db, b.userId, bet);
  }
  // Setting settled takes the session out of the query in StoreGameSessionData, so it is not paid
  // twice. A winner of 0 stands for nobody, with a win amount of 0.
  Statement(db,
            "UPDATE game_sessions SET settled = 1, winner = ?, win_amount = ? WHERE session_id = ?",
            winner.value_or(0), winner ? 2 * bet : 0, sessionId)
      .Run();
}

OrderedJson RestGames::History(const Json& body) {
  auto session = IntMember(body, "userId");
  auto gameId = IntMember(body, "gameId");
  if (!session || !gameId) return Status(0);
  auto lock = context_.db->Lock();
  auto id = SessionAccount(*context_.db, *session);
  if (!id) return Status(0);
  // The left join keeps sessions that still wait for a second player. The numbered parameters let
  // one account id serve every place that asks which side the caller played.
  Statement s(*context_.db,
              "SELECT s.session_id, s.bet, s.win_amount, s.created_at, s.settled = 1 AND "
              "s.winner = ?1, CASE WHEN s.player1 = ?1 THEN u2.full_name ELSE u1.full_name END "
              "FROM game_sessions s JOIN rest_users u1 ON u1.id = s.player1 "
              "LEFT JOIN rest_users u2 ON u2.id = s.player2 "
              "WHERE (s.player1 = ?1 OR s.player2 = ?1) AND s.game_id = ?2 ORDER BY s.id DESC",
              *id, *gameId);
  OrderedJson games = OrderedJson::array();
  while (s.Next()) {
    bool won = s.Int(4) == 1;
    games.push_back(OrderedJson{{"game", s.Text(0)},
                                {"opponentPlayer", s.Text(5)},
                                {"betAmount", s.Int(1)},
                                {"winAmount", won ? s.Int(2) : 0},
                                {"winStatus", won ? 1 : 0},
                                {"gamePlayedOn", s.Text(3)}});
  }
  return OrderedJson{{"status", 1}, {"test", 0}, {"data", games}};
}

OrderedJson RestGames::BetActivity(const Json& body) {
  // A missing username becomes an empty one and is refused by the same test as a blank one.
  std::string phone = Trimmed(TextMember(body, "username").value_or(""));
  auto gameId = IntMember(body, "gameId");
  auto points = IntMember(body, "gameBetPoints");
  if (phone.empty() || !gameId || !points || *points <= 0) return Status(0);
  auto lock = context_.db->Lock();
  std::int64_t id = 0;
  {
    // Without a key the caller proves nothing, so only a signed-in account that could pay the
    // stake is answered; no money moves here.
    Statement user(*context_.db,
                   "SELECT id FROM rest_users WHERE phone = ? AND wallet >= ? AND EXISTS (SELECT 1 "
                   "FROM rest_sessions WHERE user_id = rest_users.id)",
                   phone, *points);
    if (!user.Next()) return Status(0);
    id = user.Int(0);
  }
  std::string token = RandomToken();
  Statement(*context_.db,
            "INSERT INTO bet_activities (token, user_id, game_id, points) VALUES (?, ?, ?, ?)",
            token, id, *gameId, *points)
      .Run();
  context_.Log("api gamebetactivity: user " + std::to_string(id) + " stakes " +
               std::to_string(*points));
  return OrderedJson{{"status", 1}, {"gameToken", token}};
}

OrderedJson RestGames::PlayActivity(const Json& body) {
  std::string phone = Trimmed(TextMember(body, "username").value_or(""));
  auto token = TextMember(body, "gameToken");
  auto outcome = IntMember(body, "gameWinStatus");
  if (phone.empty() || !token || !outcome) return Status(0);
  auto lock = context_.db->Lock();
  std::int64_t wallet = 0;
  {
    // The token must belong to the account with this phone, and its outcome must still be unset.
    // The update below sets it, so each token is reported once.
    Statement bet(*context_.db,
                  "SELECT u.wallet FROM bet_activities b JOIN rest_users u ON u.id = b.user_id "
                  "WHERE b.token = ? AND u.phone = ? AND b.win_status IS NULL",
                  *token, phone);
    if (!bet.Next()) return Status(0);
    wallet = bet.Int(0);
  }
  // The outcome is stored as the caller sent it and pays nothing; the answer carries the balance
  // read above.
  Statement(*context_.db, "UPDATE bet_activities SET win_status = ? WHERE token = ?", *outcome,
            *token)
      .Run();
  context_.Log("api gameplayactivity: " + phone + " reports " + std::to_string(*outcome));
  return OrderedJson{{"status", 1}, {"data", {{"walletPoints", wallet}}}};
}

}  // namespace fpsclient::backend
