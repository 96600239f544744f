#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "fpsclient/platform/engine/atomic_file.h"
#include "fpsclient/platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int FilesIn(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder))
    ++n;
  return n;
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  testing_support::TempFolder folder;
  const std::string path = folder.path() + "/save.json";
  ASSERT_TRUE(engine::WriteFileAtomically(path, "first"));
  ASSERT_TRUE(engine::WriteFileAtomically(path, std::string(100000, 'x')));
  EXPECT_EQ(ReadAll(path), std::string(100000, 'x'));
  EXPECT_EQ(FilesIn(folder.path()), 1);
}

TEST(AtomicFile, AFailedSaveSaysWhyAndLeavesWhatWasThere) {
  testing_support::TempFolder folder;
  const std::string file = folder.path() + "/plain";
  std::ofstream(file) << "old";
  const std::string taken = folder.path() + "/taken";
  std::filesystem::create_directories(taken + "/inside");
  struct Case {
    std::string path;
    std::string named;
  };
  for (const Case& c :
       {Case{file + "/save.json", file + "/save.json"},
        Case{folder.path() + "/missing/save.json", "/missing/save.json"}, Case{taken, taken}}) {
    SCOPED_TRACE(c.path);
    engine::Result<void> saved = engine::WriteFileAtomically(c.path, "new");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().code, engine::ErrorCode::Io);
    EXPECT_NE(saved.error().message.find(c.named), std::string::npos) << saved.error().message;
  }
  EXPECT_EQ(ReadAll(file), "old");
  EXPECT_TRUE(std::filesystem::is_directory(taken + "/inside"));
  EXPECT_EQ(FilesIn(folder.path()), 2);
}

// A writer killed at any moment leaves the old file or the new one, whole. The two contents are
// large enough that a save spans many writes.
TEST(AtomicFile, AWriterKilledMidSaveLeavesTheOldFileOrTheNewWhole) {
  testing_support::TempFolder folder;
  const std::string path = folder.path() + "/save.json";
  const std::string a(256 * 1024, 'a');
  const std::string b(384 * 1024, 'b');
  ASSERT_TRUE(engine::WriteFileAtomically(path, a));
  for (int kill = 0; kill < 20; ++kill) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int n = 0;; ++n)
        static_cast<void>(engine::WriteFileAtomically(path, n % 2 ? a : b));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + 1500 * kill));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string now = ReadAll(path);
    ASSERT_TRUE(now == a || now == b) << "kill " << kill << ": " << now.size() << " bytes";
  }
}

// Writers killed mid-save leave their temporaries; the next start removes those whose process is
// gone, and keeps those of a process still running (another program's save under way, or this
// one's) and every file of another name.
TEST(AtomicFile, AStartRemovesTheTemporariesOfDeadWritersAndKeepsThoseOfLiveOnes) {
  testing_support::TempFolder folder;
  const pid_t live = ::fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    for (;;)
      ::pause();
  }
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  int status = 0;
  ::waitpid(dead, &status, 0);

  auto named = [&](const std::string& name) { return folder.path() + "/" + name; };
  const std::string d = std::to_string(dead), l = std::to_string(live),
                    self = std::to_string(::getpid());
  const std::vector<std::string> stale = {"settings.json.tmp." + d + ".0",
                                          "armoryData.data.tmp." + d + ".17"};
  const std::vector<std::string> kept = {"settings.json",
                                         "settings.json.tmp." + l + ".3",
                                         "storePurchases.json.tmp." + self + ".4",
                                         "notes.tmp." + d,
                                         "notes.tmp.x.1",
                                         ".tmp." + d + ".1",
                                         "a.tmp." + d + ".",
                                         "a.tmp." + d + ".1.bak"};
  for (const auto& name : stale)
    std::ofstream(named(name)) << "{\"half\": ";
  for (const auto& name : kept)
    std::ofstream(named(name)) << "{}";
  std::filesystem::create_directories(named("folder.tmp." + d + ".2"));

  {
    engine::EngineOptions options;
    options.persistentDataPath = folder.path();
    engine::Engine started(options);
  }
  for (const auto& name : stale)
    EXPECT_FALSE(std::filesystem::exists(named(name))) << name;
  for (const auto& name : kept)
    EXPECT_TRUE(std::filesystem::exists(named(name))) << name;
  EXPECT_TRUE(std::filesystem::is_directory(named("folder.tmp." + d + ".2")));
  ::kill(live, SIGKILL);
  ::waitpid(live, &status, 0);

  // With its writer gone, the live writer's temporary goes at the next start.
  EXPECT_EQ(engine::RemoveStaleTemporaries(folder.path()), 1u);
  EXPECT_FALSE(std::filesystem::exists(named("settings.json.tmp." + l + ".3")));
}

// A folder the engine makes has nothing to clear and needs no written file to show it can be used
// (the game's start relies on that); one that was there, or that it could not make, does.
TEST(AtomicFile, AnEngineSaysWhetherItMadeItsDataFolder) {
  testing_support::TempFolder folder;
  const std::string file = folder.path() + "/a-file";
  std::ofstream(file) << "not a folder";
  struct Case {
    const char* what;
    std::string folder;
    bool made;
  };
  const Case cases[] = {
      {"a folder that is there", folder.path(), false},
      {"a folder to make", folder.path() + "/made/deeper", true},
      {"the same folder again", folder.path() + "/made/deeper", false},
      {"a file in its place", file, false},
      {"a folder under a file", file + "/save", false},
  };
  for (const Case& c : cases) {
    engine::EngineOptions options;
    options.persistentDataPath = c.folder;
    engine::Engine started(options);
    EXPECT_EQ(started.madeDataFolder(), c.made) << c.what;
  }
}

// The check of a data folder at start writes a file and removes it, flushing nothing: a start
// that saves nothing makes no flush. A save makes its three.
TEST(AtomicFile, TheFolderCheckFlushesNothingAndRefusesAFolderItCannotWriteNamingIt) {
  testing_support::TempFolder folder;
  const std::string file = folder.path() + "/a-file";
  std::ofstream(file) << "not a folder";
  struct Case {
    const char* what;
    std::string folder;
    std::string problem;  // empty when the folder is usable
  };
  const Case cases[] = {
      {"a folder that is there", folder.path(), ""},
      {"a folder to make", folder.path() + "/made/deeper", ""},
      {"a file in its place", file, "cannot create the folder " + file},
      // Not even the superuser may make a file there.
      {"a folder that takes no files", "/proc", "cannot write in the folder /proc: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t before = engine::FlushesSoFar();
    const std::optional<std::string> problem = engine::FolderWriteProblem(c.folder);
    EXPECT_EQ(engine::FlushesSoFar(), before);
    if (c.problem.empty()) {
      EXPECT_FALSE(problem) << *problem;
      EXPECT_TRUE(std::filesystem::is_directory(c.folder));
    } else {
      ASSERT_TRUE(problem);
      EXPECT_EQ(problem->rfind(c.problem, 0), 0u) << *problem;
    }
  }
  EXPECT_EQ(FilesIn(folder.path()), 2);  // the file and the folder made, nothing left in either
  EXPECT_EQ(FilesIn(folder.path() + "/made/deeper"), 0);

  const std::uint64_t before = engine::FlushesSoFar();
  ASSERT_TRUE(engine::WriteFileAtomically(folder.path() + "/save.json", "{}"));
  EXPECT_EQ(engine::FlushesSoFar(), before + 3);
}

}  // namespace

}  // namespace fpsclient
