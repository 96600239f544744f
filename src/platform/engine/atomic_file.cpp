/*
 * Replaces whole files through a temporary file and a rename, and looks after what such saves
 * leave behind. A save creates a uniquely named temporary, writes and flushes it, flushes the
 * folder, renames it over the target and flushes the folder again. TemporaryName and WriterOf must
 * agree on the name's form, since the clean-up reads the writer's process number back from it. The
 * save number and the flush tally are shared by the whole process and therefore atomic.
 */
#include "fpsclient/platform/engine/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

#include "fpsclient/platform/engine/log.h"

namespace fpsclient::engine {

namespace {

// The reason comes from errno, so callers build the error before they unlink anything, as that
// call can overwrite it.
Error Fail(const std::string& what, const std::string& path) {
  return Error{ErrorCode::Io, what + " " + path + ": " + std::strerror(errno)};
}

std::atomic<std::uint64_t> flushes{0};

bool Flush(int fd) {
  // Counted before the outcome is known, so failed flushes count too. Relaxed order is enough for
  // a tally that guards no other data.
  flushes.fetch_add(1, std::memory_order_relaxed);
  return ::fsync(fd) == 0;
}

// A rename is recorded in the folder, so the folder has to reach the disk as well.
bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = Flush(fd);
  ::close(fd);
  return ok;
}

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 counts as failure, since retrying without progress could loop forever. A short
    // write is normal: the part taken is cut off and the rest goes round again.
    if (n <= 0) return false;
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

constexpr std::string_view kTemporaryMark = ".tmp.";

std::string TemporaryName(const std::string& path, unsigned save) {
  return path + std::string(kTemporaryMark) + std::to_string(::getpid()) + "." +
         std::to_string(save);
}

// A temporary file beside `path` that no other save shares: of this process (so a start after it
// died removes it) and of this save.
Result<std::pair<int, std::string>> CreateTemporary(const std::string& path) {
  static std::atomic<unsigned> saves{0};  // shared by every game's saves, so atomic
  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    // Each attempt takes a new number, so a name that exists is not tried twice in a row.
    tempPath = TemporaryName(path, saves++);
    // O_EXCL makes the open fail if the name exists, so a file that belongs to another save is not
    // opened and overwritten.
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a taken name is worth another try; an error such as a missing folder would just repeat.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail("Cannot create a temporary file beside", path);
  return std::pair{fd, tempPath};
}

// The process that writes a temporary named by TemporaryName; 0 for any other name.
pid_t WriterOf(std::string_view name) {
  // The last mark counts, because the target's own name may contain one. "save.json.tmp.4242.7"
  // gives 4242, while "save.json.tmp.4242" has no save number and gives 0.
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view rest = name.substr(mark + kTemporaryMark.size());  // "<pid>.<n>"
  const std::size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return 0;
  auto digits = [](std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view pidText = rest.substr(0, dot);
  if (!digits(pidText) || !digits(rest.substr(dot + 1))) return 0;
  long long pid = 0;
  const auto [end, ec] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
  // A number too large for long long fails in from_chars, one too large for pid_t fails here. Zero
  // must not reach kill, where it means the caller's process group instead of one process.
  if (ec != std::errc() || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return 0;
  return static_cast<pid_t>(pid);
}

// Signal 0 delivers nothing and only asks whether the process exists.
bool Runs(pid_t pid) {
  // EPERM: the process exists but belongs to someone else.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

bool Taken(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, not its target, so a dangling symbolic link also counts as taken.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

Result<void> WriteFileAtomically(const std::string& path, std::string_view contents) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name such as "save.json" has no parent part, and SyncFolder needs a folder it can
  // open.
  if (folder.empty()) folder = ".";
  Result<std::pair<int, std::string>> temporary = CreateTemporary(path);
  if (!temporary) return temporary.error();
  const auto& [fd, tempPath] = *temporary;
  // The flush is skipped after a failed write, as the file is going to be removed anyway.
  bool written = WriteAll(fd, contents) && Flush(fd);
  // Closing can report a write error too, so a failure here also stops the rename.
  if (::close(fd) != 0) written = false;
  if (!written) {
    Error failed = Fail("Cannot write", tempPath);
    ::unlink(tempPath.c_str());
    return failed;
  }
  // Until the rename, a failure costs only the temporary file; the target has not been touched.
  if (!SyncFolder(folder)) {
    Error failed = Fail("Cannot flush the folder", folder);
    ::unlink(tempPath.c_str());
    return failed;
  }
  if (std::rename(tempPath.c_str(), path.c_str()) != 0) {
    Error failed = Fail("Cannot replace", path);
    ::unlink(tempPath.c_str());
    return failed;
  }
  if (!SyncFolder(folder)) return Fail("Cannot flush the folder", folder);
  return {};
}

std::size_t RemoveStaleTemporaries(const std::string& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator entries(folder, ec);
  if (ec) return 0;
  std::size_t removed = 0;
  for (const auto& entry : entries) {
    std::error_code typeError;
    // Symbolic links and folders are skipped whatever their names, and so is an entry whose type
    // cannot be read.
    if (entry.symlink_status(typeError).type() != std::filesystem::file_type::regular) continue;
    const pid_t writer = WriterOf(entry.path().filename().string());
    // This process counts as running, so its own saves under way are kept.
    if (writer == 0 || Runs(writer)) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  if (removed > 0) {
    Debug::Log("Removed " + std::to_string(removed) +
               (removed == 1 ? " temporary file" : " temporary files") + " left in " + folder +
               " by saves that were cut short");
  }
  return removed;
}

Result<std::string> KeepFileAside(const std::string& path) {
  const std::string stamp = UtcStamp();
  std::string aside = path + ".corrupt-" + stamp;
  // Rename would silently replace an existing file, so a free name is looked for first: the plain
  // stamp, then "-1", "-2" and so on.
  for (int n = 1; Taken(aside); ++n)
    aside = path + ".corrupt-" + stamp + "-" + std::to_string(n);
  if (std::rename(path.c_str(), aside.c_str()) != 0) return Fail("Cannot move aside", path);
  return aside;
}

std::optional<std::string> FolderWriteProblem(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The error code is checked, not the return value, which is also false when the folder already
  // exists.
  if (ec) return std::string("cannot create the folder ") + folder + ": " + ec.message();
  // A file made, written and removed shows that saves can be made there. What it held is not
  // kept, so nothing of it needs to reach the disk: a start that saves nothing flushes nothing.
  Result<std::pair<int, std::string>> probe = CreateTemporary(folder + "/.write-check");
  std::optional<Error> failed;
  if (!probe) {
    failed = probe.error();
  } else {
    const auto& [fd, probePath] = *probe;
    if (!WriteAll(fd, "x")) failed = Fail("Cannot write", probePath);
    // Closing must happen even after a failed write, but its error does not replace the earlier
    // one.
    if (::close(fd) != 0 && !failed) failed = Fail("Cannot write", probePath);
    ::unlink(probePath.c_str());
  }
  if (failed) return std::string("cannot write in the folder ") + folder + ": " + failed->message;
  return std::nullopt;
}

std::uint64_t FlushesSoFar() {
  return flushes.load(std::memory_order_relaxed);
}

}  // namespace fpsclient::engine
