// The database file in every way the backend opens it: the server's, and the tools' of another
// program meanwhile (`fpsclient backend credit` and the like), each in WAL mode, so that readers
// go on while one writes.

#include <sqlite3.h>

#include <functional>
#include <string>

#include "backend_fixture.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient::backend_testing {
namespace {

// The journal mode of the file, as a connection of its own reads it.
std::string JournalMode(const std::string& path) {
  sqlite3* db = nullptr;
  std::string mode = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return mode;
}

TEST(DatabaseTest, EveryWayTheBackendOpensAFileKeepsItInWalMode) {
  engine::TempFolder folder("backend-db-");
  auto captured = std::make_shared<Captured>();
  struct Case {
    const char* what;
    std::function<backend::Result<void>(backend::LocalBackend&)> open;
  };
  const Case cases[] = {
      {"the server", [](backend::LocalBackend& b) { return b.Start(); }},
      {"a tool before any server",
       [](backend::LocalBackend& b) {
         return b.AddAccount({"9000", "Asha", "asha@example.com", "pw", 5});
       }},
      {"a list of players",
       [](backend::LocalBackend& b) {
         return b.AddPlayers({{"asha", "ashaNick", "pw", 1}, {"ravi", "raviNick", "pw", 1}});
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    auto options = TestOptions(captured);
    options.dbPath = folder.path() + "/backend" + std::to_string(n++) + ".db";
    backend::LocalBackend backend(options);
    const auto opened = c.open(backend);
    ASSERT_TRUE(opened) << c.what << ": " << opened.error().message;
    EXPECT_EQ(JournalMode(options.dbPath), "wal") << c.what;
    // Another program's tool on the same file while this one has it open.
    backend::LocalBackend other(options);
    const auto credited = other.AddAccount({"9100", "Ravi", "ravi@example.com", "pw", 0});
    EXPECT_TRUE(credited) << c.what << ": " << credited.error().message;
    EXPECT_EQ(JournalMode(options.dbPath), "wal") << c.what << ", with another connection";
  }
}

}  // namespace
}  // namespace fpsclient::backend_testing
