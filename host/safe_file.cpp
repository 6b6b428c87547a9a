// The safe replacement of a file: a temporary file in the same folder, fsync, then rename.
#include "host/safe_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/faults.h"
#include "host/files.h"

namespace tabulon {

namespace {

constexpr size_t BUFFER_LIMIT = 1 << 16;

[[noreturn]] void raiseErrno(int error, int16_t line) {
  raiseFault(faultCodeForErrno(error, false), line);
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// The bytes go to `fd`; at close they are synced, and a temporary file is moved to its name.
class SafeFile : public OutputFile {
 public:
  SafeFile(int fd, std::string temporary, std::string target, bool mayReplace)
      : fd_(fd),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        mayReplace_(mayReplace) {}
  ~SafeFile() override { abandon(); }
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  void write(std::string_view bytes) override {
    if (fd_ < 0) return;
    buffer_.append(bytes);
    if (buffer_.size() >= BUFFER_LIMIT) flushBuffer(faultLines::FILE_WRITE);
  }

  void close() override {
    if (fd_ < 0) return;
    flushBuffer(faultLines::FILE_WRITE);
    if (::fsync(fd_) != 0) fail(errno, faultLines::FILE_CLOSE);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno, faultLines::FILE_CLOSE);
    if (!temporary_.empty()) moveIntoPlace();
    syncFolder();
  }

 private:
  void flushBuffer(int16_t line) {
    if (!writeAll(fd_, buffer_)) fail(errno, line);
    buffer_.clear();
  }

  void moveIntoPlace() {
    if (mayReplace_) {
      if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno, faultLines::FILE_REPLACE);
    } else if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(),
                           RENAME_NOREPLACE) != 0) {
      int error = errno;
      if (error != EINVAL && error != ENOSYS) fail(error, faultLines::FILE_REPLACE);
      // A file system without the no-replace rename: a hard link refuses an existing name too.
      if (::link(temporary_.c_str(), target_.c_str()) != 0) fail(errno, faultLines::FILE_REPLACE);
      ::unlink(temporary_.c_str());
    }
    temporary_.clear();
  }

  // The rename itself reaches the disk with the folder; a failure here loses nothing.
  void syncFolder() const {
    int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    ::fsync(folder);
    ::close(folder);
  }

  [[noreturn]] void fail(int error, int16_t line) {
    abandon();
    if (error == EEXIST) raiseFault(faultCodes::FILE_EXISTS, line);
    raiseErrno(error, line);
  }

  // Drops the temporary file; the file under the name stays as it was.
  void abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  int fd_;
  std::string temporary_;  // empty when writing in place, and once moved
  std::string target_;
  bool mayReplace_;
  std::string buffer_;
};

// A new file beside `target`, named so that no other file is touched; -1 with errno on failure.
int createTemporary(const std::string& target, std::string& name) {
  std::string stem =
      folderOf(target) + "/." + baseOf(target) + ".tabulon-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + std::to_string(attempt);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::unique_ptr<OutputFile> createFileSafely(
    const std::string& path, bool mayReplace,
    std::unique_ptr<OutputFile> (*inPlace)(const std::string& path)) {
  std::string target = path;
  struct stat existing {};
  bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) raiseErrno(errno, faultLines::FILE_OPEN_WRITE);
  if (exists && !mayReplace) raiseFault(faultCodes::FILE_EXISTS, faultLines::FILE_OPEN_WRITE);
  // Devices, FIFOs and folders are never renamed over; a folder is refused by the open.
  if (exists && !S_ISREG(existing.st_mode)) return inPlace(path);

  int existingFd = -1;
  if (exists) {
    // A link keeps pointing at the file: the file it names is the one replaced.
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) target = resolved;
    // A file that may not be written is refused before anything is made, whatever the folder
    // allows; opening it without truncation changes nothing.
    existingFd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (existingFd < 0) raiseErrno(errno, faultLines::FILE_OPEN_WRITE);
  }

  std::string temporary;
  int fd = createTemporary(target, temporary);
  if (fd < 0) {
    int error = errno;
    if (existingFd >= 0 && (error == EACCES || error == EPERM)) {
      // The folder takes no new file, but the file itself may be written: in place.
      if (::ftruncate(existingFd, 0) != 0) {
        error = errno;
        ::close(existingFd);
        raiseErrno(error, faultLines::FILE_OPEN_WRITE);
      }
      return std::make_unique<SafeFile>(existingFd, "", target, true);
    }
    if (existingFd >= 0) ::close(existingFd);
    raiseErrno(error, faultLines::FILE_OPEN_WRITE);
  }
  if (existingFd >= 0) {
    ::fchmod(fd, existing.st_mode & 07777);  // the replacement keeps the file's permissions
    ::close(existingFd);
  }
  return std::make_unique<SafeFile>(fd, temporary, target, mayReplace);
}

}  // namespace tabulon
