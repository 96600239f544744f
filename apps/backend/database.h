#pragma once
// One SQLite connection shared by the server's handler threads. Every use holds the connection's
// lock for its whole unit of work (Lock() or a Transaction), so statements of two requests never
// interleave. SQL text is always constant; values travel only as bound parameters.

#include <sqlite3.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "backend/result.h"

namespace fpsclient::backend {

// A failed SQLite call. Raised inside the backend only; the request handlers turn it into an
// HTTP 500 answer and a log line.
class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database {
 public:
  // path empty = a private in-memory database. Failed when SQLite cannot open or set it up.
  static Result<std::unique_ptr<Database>> Open(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  // Runs statements without parameters (schema, pragmas). Caller holds the lock.
  void Exec(const char* sql);
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  int Changes() const { return sqlite3_changes(db_); }
  sqlite3* handle() const { return db_; }

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_;
  std::mutex mutex_;
};

using DbValue = std::variant<std::int64_t, std::string, double>;

// A prepared statement with its parameters bound in order. Caller holds the database's lock.
class Statement {
 public:
  template <class... Values>
  Statement(Database& db, const char* sql, const Values&... values)
      : Statement(Prepare{}, db, sql) {
    int index = 0;
    (Bind(++index, Value(values)), ...);
  }
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Steps once: true while a row is available.
  bool Next();
  // Runs the statement to its end (INSERT, UPDATE, DELETE).
  void Run();

  std::int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;

 private:
  struct Prepare {};
  Statement(Prepare, Database& db, const char* sql);
  template <std::integral T>
  static DbValue Value(T v) {
    return static_cast<std::int64_t>(v);
  }
  static DbValue Value(double v) { return v; }
  static DbValue Value(std::string_view v) { return std::string(v); }
  static DbValue Value(const char* v) { return std::string(v); }
  static DbValue Value(const std::string& v) { return v; }
  void Bind(int index, const DbValue& value);

  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction (the lock is taken first), ROLLBACK on destruction unless
// Commit() ran: a handler that returns early or throws leaves no half-done change.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void Commit();

 private:
  Database& db_;
  std::unique_lock<std::mutex> lock_;
  bool done_ = false;
};

}  // namespace fpsclient::backend
