// The safe replacement of a file: a private temporary file in the same folder, fsync, the final
// mode and owner, then rename; in place, with the old bytes kept to put back, where no new file
// can take the old one's place; and the removal of temporary files that ended processes left.
#include "host/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "core/faults.h"
#include "host/files.h"

namespace tabulon {

namespace {

constexpr size_t BUFFER_LIMIT = 1 << 16;
constexpr int MAX_LINK_DEPTH = 40;  // as the system's own limit on a chain of links
constexpr std::string_view TEMPORARY_MARK = ".tabulon-";
constexpr mode_t PRIVATE_MODE = 0600;

std::optional<mode_t> sheetFileMode;

[[noreturn]] void raiseErrno(int error, int16_t line) {
  if (error == EEXIST) raiseFault(faultCodes::FILE_EXISTS, line);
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

// Writes all of `bytes` to `fd` from `offset`; false with errno set when it cannot.
bool writeAllAt(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
    offset += written;
  }
  return true;
}

// The whole contents of the open file `fd`; nullopt with errno set when it cannot be read.
std::optional<std::string> readWhole(int fd) {
  std::string bytes;
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

// The rename reaches the disk with the folder; a failure here loses nothing.
void syncFolder(const std::string& target) {
  int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  ::fsync(folder);
  ::close(folder);
}

// The name a chain of symbolic links from `path` ends at: the first name that is no link, or
// the target of the last link when it dangles. False with errno set when it cannot be followed.
bool resolveLinks(std::string path, std::string& resolved) {
  // One look more than the links it may follow: the name the last link gives is looked at too.
  for (int depth = 0; depth <= MAX_LINK_DEPTH; ++depth) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) return false;
      resolved = path;
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      resolved = path;
      return true;
    }
    std::string target(PATH_MAX, '\0');
    ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return false;
    target.resize(static_cast<size_t>(length));
    path = !target.empty() && target[0] == '/' ? target : folderOf(path) + "/" + target;
  }
  errno = ELOOP;
  return false;
}

mode_t currentUmask() {
  mode_t mask = ::umask(077);
  ::umask(mask);
  return mask;
}

// A number no other user can predict, for the name of a temporary file.
unsigned long long unguessableNumber() {
  unsigned long long number = 0;
  if (::getrandom(&number, sizeof number, GRND_NONBLOCK) == sizeof number) return number;
  // Only before the system's random pool is ready; O_EXCL still keeps the file ours.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long long>(now.tv_nsec) * 2654435761ULL ^
         static_cast<unsigned long long>(now.tv_sec);
}

// The process id in a temporary file's name ".NAME.tabulon-PID-N"; 0 when the name is none.
pid_t temporaryOwner(std::string_view name) {
  size_t mark = name.rfind(TEMPORARY_MARK);
  if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2) return 0;
  std::string_view rest = name.substr(mark + TEMPORARY_MARK.size());
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  pid_t pid = 0;
  auto [pidEnd, pidError] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (pidError != std::errc() || pidEnd != rest.data() + dash || pid <= 0) return 0;
  unsigned long long number = 0;
  auto [end, error] = std::from_chars(rest.data() + dash + 1, rest.data() + rest.size(), number);
  if (error != std::errc() || end != rest.data() + rest.size()) return 0;
  return pid;
}

// Removes from `folder` the temporary files of processes that no longer exist. A file of a live
// process (or one that may be: kill answers anything but "no such process"), a link, anything
// but a regular file, and another user's file unless running as root, stay.
void removeStaleTemporaries(const std::string& folder) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  int folderFd = ::dirfd(listing);
  const uid_t self = ::geteuid();
  while (const dirent* entry = ::readdir(listing)) {
    pid_t owner = temporaryOwner(entry->d_name);
    if (owner == 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat status {};
    if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || (self != 0 && status.st_uid != self)) continue;
    ::unlinkat(folderFd, entry->d_name, 0);
  }
  ::closedir(listing);
}

// A new private file beside `target`, ".NAME.tabulon-PID-N" with N unguessable; -1 with errno
// set on failure. O_EXCL and O_NOFOLLOW make sure it is a new file and no link another user
// planted.
int createTemporary(const std::string& target, std::string& name) {
  std::string stem = folderOf(target) + "/." + baseOf(target) + std::string(TEMPORARY_MARK) +
                     std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + std::to_string(unguessableNumber());
    int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PRIVATE_MODE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// What a finished file is given before it takes the name.
struct FinalAttributes {
  mode_t mode = PRIVATE_MODE;
  bool keepOwner = false;  // the old file's owner and group below
  uid_t owner = 0;
  gid_t group = 0;
};

// Bytes gathered and written in large blocks to `fd_` from the file's start; a write that fails
// goes to fail(), which never returns.
class BlockFile : public OutputFile {
 public:
  explicit BlockFile(int fd) : fd_(fd) {}

  void write(std::string_view bytes) override {
    if (fd_ < 0) return;
    buffer_.append(bytes);
    if (buffer_.size() >= BUFFER_LIMIT) flushBuffer();
  }

 protected:
  void flushBuffer() {
    if (buffer_.empty()) return;
    touched_ = true;
    if (!writeAllAt(fd_, buffer_, written_)) fail(errno, faultLines::FILE_WRITE);
    written_ += static_cast<off_t>(buffer_.size());
    buffer_.clear();
  }
  [[noreturn]] virtual void fail(int error, int16_t line) = 0;

  int fd_;
  off_t written_ = 0;
  bool touched_ = false;  // some bytes may have reached the file

 private:
  std::string buffer_;
};

// The bytes go to a new file; at close it gets its mode and owner, is synced and is moved to its
// name. Dropped unclosed, or on any fault, the new file is removed and the name stays as it was.
class ReplacingFile : public BlockFile {
 public:
  ReplacingFile(int fd, std::string temporary, std::string target, bool mayReplace,
                FinalAttributes final)
      : BlockFile(fd),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        mayReplace_(mayReplace),
        final_(final) {}
  ~ReplacingFile() override { abandon(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  void close() override {
    if (fd_ < 0) return;
    flushBuffer();
    mode_t mode = giveFinalAttributes();
    if (::fsync(fd_) != 0) fail(errno, faultLines::FILE_CLOSE);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno, faultLines::FILE_CLOSE);
    moveIntoPlace();
    syncFolder(target_);
    if (mayReplace_) noteSheetFileMode(mode);
  }

 private:
  // The owner and group first, since changing them may clear the setuid and setgid bits; those
  // bits are never given to a file whose owner or group could not be kept. Returns the mode.
  mode_t giveFinalAttributes() {
    mode_t mode = final_.mode;
    if (final_.keepOwner) {
      struct stat made {};
      bool ownerKept = false, groupKept = false;
      if (::fstat(fd_, &made) == 0) {
        ownerKept = made.st_uid == final_.owner;
        groupKept = made.st_gid == final_.group;
      }
      if (!ownerKept || !groupKept) {
        if (::fchown(fd_, final_.owner, final_.group) == 0) {
          ownerKept = groupKept = true;
        } else if (!groupKept && ::fchown(fd_, static_cast<uid_t>(-1), final_.group) == 0) {
          groupKept = true;
        }
      }
      if (!ownerKept) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
      if (!groupKept) mode &= ~static_cast<mode_t>(S_ISGID);
    }
    // A file system that keeps no modes leaves the file private, never more open.
    ::fchmod(fd_, mode);
    return mode;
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

  [[noreturn]] void fail(int error, int16_t line) override {
    abandon();
    raiseErrno(error, line);
  }

  void abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  std::string temporary_;  // empty once moved
  std::string target_;
  bool mayReplace_;
  FinalAttributes final_;
};

// The bytes go over the file itself, which is cut to their length at close. Until then the old
// bytes are kept: a fault, or dropping the file unclosed, writes them back. A crash in between
// still leaves a mixture, which only the safe replacement avoids.
class InPlaceFile : public BlockFile {
 public:
  InPlaceFile(int fd, std::optional<std::string> oldBytes, mode_t mode)
      : BlockFile(fd), oldBytes_(std::move(oldBytes)), mode_(mode) {}
  ~InPlaceFile() override { restore(); }
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;

  void close() override {
    if (fd_ < 0) return;
    flushBuffer();
    touched_ = true;  // even an empty SAVE cuts the file
    if (::ftruncate(fd_, written_) != 0) fail(errno, faultLines::FILE_CLOSE);
    if (::fsync(fd_) != 0) fail(errno, faultLines::FILE_CLOSE);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) raiseErrno(errno, faultLines::FILE_CLOSE);
    noteSheetFileMode(mode_);
  }

 private:
  [[noreturn]] void fail(int error, int16_t line) override {
    restore();
    raiseErrno(error, line);
  }

  // Puts the old bytes back over whatever was written, as far as the device lets it.
  void restore() {
    if (fd_ < 0) return;
    // Best effort: the fault being reported is the one that matters, so a restore that fails
    // too is not reported over it.
    if (touched_ && oldBytes_ && writeAllAt(fd_, *oldBytes_, 0) &&
        ::ftruncate(fd_, static_cast<off_t>(oldBytes_->size())) == 0) {
      ::fsync(fd_);
    }
    ::close(fd_);
    fd_ = -1;
  }

  std::optional<std::string> oldBytes_;  // none when the file may be written but not read
  mode_t mode_;
};

// The new file `fd`, named `temporary`, as the file that takes `target` at close; should even
// that fail, the new file goes at once.
std::unique_ptr<OutputFile> adoptTemporary(int fd, const std::string& temporary,
                                           const std::string& target, bool mayReplace,
                                           FinalAttributes final) {
  try {
    return std::make_unique<ReplacingFile>(fd, temporary, target, mayReplace, final);
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
}

// In place over the open file `fd`, its old bytes read first when it may be read.
std::unique_ptr<OutputFile> writeInPlace(int fd, bool readable, mode_t mode) {
  std::optional<std::string> oldBytes;
  if (readable) {
    oldBytes = readWhole(fd);
    if (!oldBytes) {
      int error = errno;
      ::close(fd);
      raiseErrno(error, faultLines::FILE_OPEN_WRITE);
    }
  }
  return std::make_unique<InPlaceFile>(fd, std::move(oldBytes), mode);
}

// A new name: a new file, moved into place at close.
std::unique_ptr<OutputFile> createNew(const std::string& target, bool mayReplace) {
  FinalAttributes final;
  final.mode = mayReplace ? 0666 & ~currentUmask() : sheetFileMode.value_or(PRIVATE_MODE);
  std::string temporary;
  int fd = createTemporary(target, temporary);
  if (fd < 0) raiseErrno(errno, faultLines::FILE_OPEN_WRITE);
  return adoptTemporary(fd, temporary, target, mayReplace, final);
}

}  // namespace

void noteSheetFileMode(mode_t mode) {
  sheetFileMode = mode & 0777;
}

std::unique_ptr<OutputFile> createFileSafely(
    const std::string& path, bool mayReplace,
    const std::function<std::unique_ptr<OutputFile>(const std::string& path)>& inPlace) {
  // A link keeps pointing at the file: the file it names is the one replaced. The copy, which
  // never replaces, takes a link as a name that is taken.
  std::string target = path;
  if (mayReplace && !resolveLinks(path, target)) raiseErrno(errno, faultLines::FILE_OPEN_WRITE);
  removeStaleTemporaries(folderOf(target));

  struct stat existing {};
  if (::lstat(target.c_str(), &existing) != 0) {
    if (errno != ENOENT) raiseErrno(errno, faultLines::FILE_OPEN_WRITE);
    return createNew(target, mayReplace);
  }
  if (!mayReplace) raiseFault(faultCodes::FILE_EXISTS, faultLines::FILE_OPEN_WRITE);
  // Devices, FIFOs and folders are never renamed over; a folder is refused by the open.
  if (!S_ISREG(existing.st_mode)) return inPlace(target);

  // A file that may not be written is refused before anything is made, whatever the folder
  // allows; opening it changes nothing.
  bool readable = true;
  int existingFd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (existingFd < 0 && errno == EACCES) {
    readable = false;
    existingFd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (existingFd < 0) raiseErrno(errno, faultLines::FILE_OPEN_WRITE);
  const mode_t mode = existing.st_mode & 07777;
  // A second name of the file would keep the old bytes if a new file took this one.
  if (existing.st_nlink > 1) return writeInPlace(existingFd, readable, mode);

  std::string temporary;
  int fd = createTemporary(target, temporary);
  if (fd < 0) {
    int error = errno;
    // The folder takes no new file, but the file itself may be written.
    if (error == EACCES || error == EPERM) return writeInPlace(existingFd, readable, mode);
    ::close(existingFd);
    raiseErrno(error, faultLines::FILE_OPEN_WRITE);
  }
  ::close(existingFd);
  FinalAttributes final{mode, true, existing.st_uid, existing.st_gid};
  return adoptTemporary(fd, temporary, target, true, final);
}

}  // namespace tabulon
