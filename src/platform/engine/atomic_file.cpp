#include "platform/engine/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

Error Fail(const std::string& what, const std::string& path) {
  return Error{ErrorCode::Io, what + " " + path + ": " + std::strerror(errno)};
}

// A rename is recorded in the folder, so the folder has to reach the disk as well.
bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

Result<void> WriteFileAtomically(const std::string& path, std::string_view contents) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  // A name of this process and this save, so two saves of one file never share a temporary.
  static std::atomic<unsigned> saves{0};
  std::string tempPath;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    tempPath = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(saves++);
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Fail("Cannot create a temporary file beside", path);
  bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
  if (::close(fd) != 0) written = false;
  if (!written) {
    Error failed = Fail("Cannot write", tempPath);
    ::unlink(tempPath.c_str());
    return failed;
  }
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

std::optional<std::string> FolderWriteProblem(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::string("cannot create the folder ") + folder + ": " + ec.message();
  const std::string probe = folder + "/.write-check";
  if (Result<void> written = WriteFileAtomically(probe, ""); !written) {
    return std::string("cannot write in the folder ") + folder + ": " + written.error().message;
  }
  std::filesystem::remove(probe, ec);
  return std::nullopt;
}

}  // namespace engine
