/*
 * Reads a regular file whole, within a byte limit. The path is opened first and the type and size
 * are then taken from the open descriptor, so they describe the very file that is read. That size
 * is a first guess for the buffer; the loop reads on to the end of the file and counts what
 * arrives.
 */
#include "fpsclient/platform/engine/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fpsclient::engine {

namespace {

Error Failure(ErrorCode code, const std::string& path, const std::string& why) {
  return Error{code, path + ": " + why};
}

// Owns the descriptor and closes it on each way out of ReadLocalFile; a failed open leaves -1,
// which is not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<std::string> ReadLocalFile(const std::string& path, std::size_t limit) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer before the type
  // check below could refuse it.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return Failure(ErrorCode::Missing, path, "no such file");
    return Failure(ErrorCode::Io, path, std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Failure(ErrorCode::Io, path, std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return Failure(ErrorCode::Io, path, "not a regular file");
  if (static_cast<std::size_t>(info.st_size) > limit) {
    return Failure(
        ErrorCode::TooLarge, path,
        "larger than " + std::to_string(limit) + " bytes (" + std::to_string(info.st_size) + ")");
  }
  std::string contents;
  contents.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  // The file may grow while it is read: one byte past the limit is enough to tell.
  for (;;) {
    if (done == contents.size()) {
      if (contents.size() > limit) break;
      // With limit 10 and a 10-byte file the buffer grows to 11: a read of 0 accepts the file,
      // while one more byte makes done 11 and it is refused.
      contents.resize(std::min(limit + 1, contents.size() + 4096));
    }
    const ssize_t got = ::read(file.get(), contents.data() + done, contents.size() - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure(ErrorCode::Io, path, std::strerror(errno));
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done > limit) {
    return Failure(ErrorCode::TooLarge, path, "larger than " + std::to_string(limit) + " bytes");
  }
  // Drops the unread tail, also when the file shrank after fstat.
  contents.resize(done);
  return contents;
}

}  // namespace fpsclient::engine
