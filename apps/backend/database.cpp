#include "backend/database.h"

namespace fpsclient::backend {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw DbError(what + ": " + sqlite3_errmsg(db));
}

}  // namespace

Result<std::unique_ptr<Database>> Database::Open(const std::string& path) {
  sqlite3* db = nullptr;
  // Handler threads share the connection: our lock orders their units of work, SQLite's own
  // mutex guards whatever runs outside it.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    Error error{ErrorKind::Failed, "cannot open database '" + path + "': " + sqlite3_errmsg(db)};
    sqlite3_close(db);
    return error;
  }
  std::unique_ptr<Database> result(new Database(db));
  try {
    // Another process (fpsclient backend credit) may write to the same file meanwhile.
    sqlite3_busy_timeout(db, 5000);
    result->Exec("PRAGMA foreign_keys = ON");
    // Another program's readers then go on while the server writes (its writers wait, above). A
    // file system without the shared memory WAL needs keeps the old journal without a word.
    if (!path.empty()) {
      Statement mode(*result, "PRAGMA journal_mode = WAL");
      if (!mode.Next() || mode.Text(0) != "wal") {
        return Error{ErrorKind::Failed, "cannot keep database '" + path + "' in WAL mode"};
      }
      // A commit is in the log file once written, so a killed server loses none; waiting for the
      // disk at every commit, under the lock every request takes, held a swarm's writes to a few
      // hundred a second. Only a power cut may now lose the last commits, never half of one.
      result->Exec("PRAGMA synchronous = NORMAL");
    }
  } catch (const DbError& e) {
    return Error{ErrorKind::Failed, e.what()};
  }
  return result;
}

Database::~Database() {
  sqlite3_close(db_);
}

void Database::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : "unknown error";
    sqlite3_free(message);
    throw DbError(std::string("SQL failed: ") + text);
  }
}

Statement::Statement(Prepare, Database& db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    Fail(db.handle(), std::string("cannot prepare '") + sql + "'");
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

void Statement::Bind(int index, const DbValue& value) {
  int rc = SQLITE_OK;
  if (auto* i = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(stmt_, index, *i);
  } else if (auto* d = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(stmt_, index, *d);
  } else {
    const auto& s = std::get<std::string>(value);
    rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  if (rc != SQLITE_OK) Fail(db_.handle(), "cannot bind parameter");
}

bool Statement::Next() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(db_.handle(), "statement failed");
}

void Statement::Run() {
  while (Next()) {
  }
}

std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double Statement::Real(int column) const {
  return sqlite3_column_double(stmt_, column);
}

std::string Statement::Text(int column) const {
  auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text ? std::string(text, sqlite3_column_bytes(stmt_, column)) : std::string();
}

Transaction::Transaction(Database& db) : db_(db), lock_(db.Lock()) {
  db_.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.Exec("ROLLBACK");
  } catch (const DbError&) {
    // Nothing more to undo: SQLite already rolled back when the failure ended the transaction.
  }
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  done_ = true;
}

}  // namespace fpsclient::backend
