/*
 * Holds the SQLite schema of the backend as one SQL text and hands it to the database in a single
 * call. The tables form two groups that never refer to each other: sessions, withdrawals,
 * payments, games and bets hang on rest_users, while key/value saves, friends, coin purchases and
 * bans hang on login_accounts. Support tickets belong to neither group and carry just a nick.
 * Parent tables come before the tables that refer to them, and IF NOT EXISTS on each statement
 * lets the text run again over a database that already has its tables.
 */
#include "backend/schema.h"

namespace fpsclient::backend {

namespace {

// Editing a column here changes new databases only: IF NOT EXISTS skips a table that exists,
// whatever its columns, so an older file needs its own ALTER TABLE. Several rules live in the
// constraints rather than in code: a statement that would take wallet below 0 or above 2147483647
// fails, and emails differing only in ASCII case count as the same. The two-column primary keys
// allow one result per user and session, and one value per account and key. player2, winner and
// win_status may be NULL, so a row can exist before they are known. The unique index on receipts
// binds just the rows its WHERE selects.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS rest_users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  phone TEXT NOT NULL UNIQUE,
  full_name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  wallet INTEGER NOT NULL DEFAULT 0 CHECK (wallet BETWEEN 0 AND 2147483647),
  level TEXT NOT NULL DEFAULT '1',
  created_at TEXT NOT NULL DEFAULT (datetime('now')));

-- One row per login until its logout; number is the random one the login answered as userId.
CREATE TABLE IF NOT EXISTS rest_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  number INTEGER NOT NULL UNIQUE CHECK (number BETWEEN 1 AND 2147483647),
  user_id INTEGER NOT NULL REFERENCES rest_users(id),
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE INDEX IF NOT EXISTS rest_sessions_user ON rest_sessions(user_id);

CREATE TABLE IF NOT EXISTS withdrawals (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES rest_users(id),
  rupees INTEGER NOT NULL CHECK (rupees > 0),
  beneficiary_name TEXT NOT NULL,
  bank_name TEXT NOT NULL,
  bank_account_number TEXT NOT NULL,
  ifsc_code TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));

-- Payments the gateway authorised (standing in for it: AuthorizePayment), waiting for their
-- capture; only these can be captured, each once, into payments.
CREATE TABLE IF NOT EXISTS authorized_payments (
  payment_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES rest_users(id),
  amount INTEGER NOT NULL,
  amount_gst INTEGER NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));

CREATE TABLE IF NOT EXISTS payments (
  payment_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES rest_users(id),
  amount INTEGER NOT NULL,
  amount_gst INTEGER NOT NULL,
  rupees INTEGER NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));

CREATE TABLE IF NOT EXISTS game_sessions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id TEXT NOT NULL UNIQUE,
  game_id INTEGER NOT NULL,
  bet INTEGER NOT NULL,
  player1 INTEGER NOT NULL REFERENCES rest_users(id),
  player2 INTEGER REFERENCES rest_users(id),
  winner INTEGER,
  win_amount INTEGER NOT NULL DEFAULT 0,
  settled INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));

CREATE TABLE IF NOT EXISTS game_results (
  session_id TEXT NOT NULL REFERENCES game_sessions(session_id),
  user_id INTEGER NOT NULL REFERENCES rest_users(id),
  has_crashed INTEGER NOT NULL,
  finish_time REAL NOT NULL,
  has_finished INTEGER NOT NULL,
  PRIMARY KEY (session_id, user_id));

CREATE TABLE IF NOT EXISTS bet_activities (
  token TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES rest_users(id),
  game_id INTEGER NOT NULL,
  points INTEGER NOT NULL,
  win_status INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));

CREATE TABLE IF NOT EXISTS login_accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL UNIQUE,
  nick TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  email TEXT NOT NULL,
  active INTEGER NOT NULL,
  kills INTEGER NOT NULL DEFAULT 0,
  deaths INTEGER NOT NULL DEFAULT 0,
  score INTEGER NOT NULL DEFAULT 0,
  coins INTEGER NOT NULL DEFAULT 0,
  play_time INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 0,
  ip TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL DEFAULT (datetime('now')));

CREATE TABLE IF NOT EXISTS login_values (
  account_id INTEGER NOT NULL REFERENCES login_accounts(id),
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (account_id, key));

CREATE TABLE IF NOT EXISTS login_friends (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL REFERENCES login_accounts(id),
  friend_name TEXT NOT NULL,
  UNIQUE (account_id, friend_name));

CREATE TABLE IF NOT EXISTS coin_purchases (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL REFERENCES login_accounts(id),
  product_id TEXT NOT NULL,
  coins INTEGER NOT NULL,
  receipt TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
CREATE UNIQUE INDEX IF NOT EXISTS coin_purchases_receipt ON coin_purchases(receipt)
  WHERE receipt <> '';

CREATE TABLE IF NOT EXISTS bans (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  account_id INTEGER NOT NULL REFERENCES login_accounts(id),
  reason TEXT NOT NULL,
  ip TEXT NOT NULL,
  banned_by TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));

CREATE TABLE IF NOT EXISTS support_tickets (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nick TEXT NOT NULL,
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  reply TEXT NOT NULL DEFAULT '',
  open INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now')));
)sql";

}  // namespace

void CreateSchema(Database& db) {
  // The text has no BEGIN or COMMIT of its own. Unless the caller has opened a transaction, each
  // statement takes effect by itself, and a run cut short leaves the earlier tables in place; the
  // next run skips those and creates the rest.
  db.Exec(kSchema);
}

}  // namespace fpsclient::backend
