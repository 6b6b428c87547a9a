// Host files for the data file and printing to a file; errors become fault numbers.
#include "host/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/faults.h"
#include "host/safe_file.h"
#include "host/terminal_input.h"

namespace tabulon {

int16_t faultCodeForErrno(int error, bool reading) {
  switch (error) {
    case ENOENT:
      return reading ? faultCodes::FILE_NOT_FOUND : faultCodes::PATH_NOT_FOUND;
    case ENOTDIR:
      return faultCodes::PATH_NOT_FOUND;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return faultCodes::DISK_FULL;
    case EROFS:
      return faultCodes::WRITE_PROTECTED;
    case EACCES:
    case EPERM:
    case EISDIR:
      return faultCodes::ACCESS_DENIED;
    case EEXIST:
      return faultCodes::FILE_EXISTS;
    case EMFILE:
    case ENFILE:
      return faultCodes::TOO_MANY_FILES;
    case ENXIO:
    case ENODEV:
      return faultCodes::DISK_NOT_READY;
    default:
      return faultCodes::DEVICE_IO_ERROR;
  }
}

namespace {
// The longest a wait for a descriptor goes without a look at the end signals.
constexpr int WAIT_BOUND_MS = 50;
}  // namespace

Readiness waitOnDescriptorAlone(int descriptor, short events) {
  pollfd watched{descriptor, events, 0};
  int ready = ::poll(&watched, 1, WAIT_BOUND_MS);
  checkEndSignal();
  return ready > 0 ? Readiness::READY : Readiness::NOT_YET;
}

Readiness waitUntilReady(const ReadyWait& wait, int descriptor, short events) {
  Readiness readiness;
  do {
    readiness = wait(descriptor, events);
  } while (readiness == Readiness::NOT_YET);
  return readiness;
}

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

class HostOutputFile : public OutputFile {
 public:
  explicit HostOutputFile(FileHandle file) : file_(std::move(file)) {}
  void write(std::string_view bytes) override {
    if (!file_) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
      raiseFault(faultCodeForErrno(errno, false), faultLines::FILE_WRITE);
    }
  }
  void close() override {
    if (!file_) return;
    std::FILE* file = file_.release();
    bool failed = std::fflush(file) != 0;
    int error = errno;
    if (std::fclose(file) != 0 && !failed) {
      failed = true;
      error = errno;
    }
    if (failed) raiseFault(faultCodeForErrno(error, false), faultLines::FILE_CLOSE);
  }

 private:
  FileHandle file_;
};

class HostInputFile : public InputFile {
 public:
  explicit HostInputFile(FileHandle file) : file_(std::move(file)) {}
  std::optional<unsigned char> readByte() override {
    if (ended_) return std::nullopt;
    int byte = getc_unlocked(file_.get());  // one thread reads it: no lock per byte
    if (byte == EOF) {
      if (std::ferror(file_.get())) {
        raiseFault(faultCodeForErrno(errno, true), faultLines::FILE_READ);
      }
      ended_ = true;
      return std::nullopt;
    }
    if (byte == 26) {  // the end-of-file mark of old text files
      ended_ = true;
      return std::nullopt;
    }
    return static_cast<unsigned char>(byte);
  }

  size_t readBytes(char* buffer, size_t size) override {
    if (ended_) return 0;
    size_t count = std::fread(buffer, 1, size, file_.get());
    if (count < size) {
      if (std::ferror(file_.get())) {
        raiseFault(faultCodeForErrno(errno, true), faultLines::FILE_READ);
      }
      ended_ = true;
    }
    if (const void* mark = std::memchr(buffer, 26, count)) {
      count = static_cast<size_t>(static_cast<const char*>(mark) - buffer);
      ended_ = true;
    }
    return count;
  }

 private:
  FileHandle file_;
  bool ended_ = false;
};

// A FIFO or a device written without blocking: each write goes out at once, and a write that
// finds no room waits through the ReadyWait, which End can stop.
class DescriptorOutputFile : public OutputFile {
 public:
  DescriptorOutputFile(int descriptor, const ReadyWait& wait)
      : descriptor_(descriptor), wait_(wait) {}
  // A file whose open End stopped: it writes nothing.
  explicit DescriptorOutputFile(const ReadyWait& wait) : wait_(wait), stopped_(true) {}
  ~DescriptorOutputFile() override {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  DescriptorOutputFile(const DescriptorOutputFile&) = delete;
  DescriptorOutputFile& operator=(const DescriptorOutputFile&) = delete;

  void write(std::string_view bytes) override {
    while (!bytes.empty() && !stopped_ && descriptor_ >= 0) {
      ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
      } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        stopped_ = waitUntilReady(wait_, descriptor_, POLLOUT) == Readiness::STOP;
      } else if (written < 0 && errno != EINTR) {
        raiseFault(faultCodeForErrno(errno, false), faultLines::FILE_WRITE);
      }
    }
  }
  void close() override {
    if (descriptor_ < 0) return;
    int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0 && errno != EINTR) {
      raiseFault(faultCodeForErrno(errno, false), faultLines::FILE_CLOSE);
    }
  }
  bool stoppedByEnd() const override { return stopped_; }

 private:
  int descriptor_ = -1;
  ReadyWait wait_;
  bool stopped_ = false;
};

// A FIFO or a device read without blocking: a read that finds no bytes waits through the
// ReadyWait, which End can stop.
class DescriptorInputFile : public InputFile {
 public:
  DescriptorInputFile(int descriptor, bool fifo, const ReadyWait& wait)
      : descriptor_(descriptor), wait_(wait), awaitingWriter_(fifo) {}
  ~DescriptorInputFile() override { ::close(descriptor_); }
  DescriptorInputFile(const DescriptorInputFile&) = delete;
  DescriptorInputFile& operator=(const DescriptorInputFile&) = delete;

  std::optional<unsigned char> readByte() override {
    if (next_ == filled_ && !refill()) return std::nullopt;
    return static_cast<unsigned char>(buffer_[next_++]);
  }
  size_t readBytes(char* buffer, size_t size) override {
    size_t count = 0;
    while (count < size && (next_ < filled_ || refill())) {
      size_t piece = std::min(size - count, filled_ - next_);
      std::memcpy(buffer + count, buffer_ + next_, piece);
      next_ += piece;
      count += piece;
    }
    return count;
  }
  bool stoppedByEnd() const override { return stopped_; }

 private:
  // Reads the next bytes into the buffer; false at the end of the file (or where End stopped it).
  bool refill() {
    next_ = filled_ = 0;
    // Until a writer has come, a FIFO read finds the end of the file: the writer is waited for.
    while (!ended_ && awaitingWriter_) {
      Readiness readiness = wait_(descriptor_, POLLIN);
      awaitingWriter_ = readiness == Readiness::NOT_YET;
      if (readiness == Readiness::STOP) stop();
    }
    while (!ended_) {
      ssize_t got = ::read(descriptor_, buffer_, sizeof buffer_);
      if (got > 0) {
        filled_ = static_cast<size_t>(got);
        if (const void* mark = std::memchr(buffer_, 26, filled_)) {
          filled_ = static_cast<size_t>(static_cast<const char*>(mark) - buffer_);
          ended_ = true;
        }
        return filled_ > 0;
      }
      if (got == 0) {
        ended_ = true;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (wait_(descriptor_, POLLIN) == Readiness::STOP) stop();
      } else if (errno != EINTR) {
        raiseFault(faultCodeForErrno(errno, true), faultLines::FILE_READ);
      }
    }
    return false;
  }
  void stop() {
    stopped_ = true;
    ended_ = true;
  }

  int descriptor_;
  ReadyWait wait_;
  bool awaitingWriter_;
  bool ended_ = false;
  bool stopped_ = false;
  char buffer_[4096];
  size_t next_ = 0;
  size_t filled_ = 0;
};

class LineBreakingFile : public OutputFile {
 public:
  LineBreakingFile(int width, std::unique_ptr<OutputFile> target)
      : width_(width), target_(std::move(target)) {}
  void write(std::string_view bytes) override {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (char byte : bytes) {
      out.push_back(byte);
      if (byte == '\r' || byte == '\n') {
        column_ = 0;
      } else if (++column_ == width_) {
        // The line end goes out as soon as the line is full, so that a line that ends exactly
        // at the width is followed by an empty line.
        out += "\r\n";
        column_ = 0;
      }
    }
    target_->write(out);
  }
  void close() override { target_->close(); }
  bool stoppedByEnd() const override { return target_->stoppedByEnd(); }

 private:
  int width_;
  int column_ = 0;
  std::unique_ptr<OutputFile> target_;
};

}  // namespace

namespace {

bool isFifo(const std::string& path) {
  struct stat kind {};
  return ::stat(path.c_str(), &kind) == 0 && S_ISFIFO(kind.st_mode);
}

// A regular file is read and written through stdio, blocking: it never waits for long. The
// descriptor is closed when no stream can take it.
FileHandle blockingStream(int descriptor, bool reading) {
  int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  FileHandle file(::fdopen(descriptor, reading ? "rb" : "wb"));
  if (!file) {
    int error = errno;
    ::close(descriptor);
    raiseFault(faultCodeForErrno(error, reading),
               reading ? faultLines::FILE_OPEN_READ : faultLines::FILE_OPEN_WRITE);
  }
  return file;
}

std::unique_ptr<OutputFile> createInPlace(const std::string& path, const ReadyWait& wait) {
  // Opened without blocking, a FIFO with no reader yet refuses the open: tried again after each
  // wait until a reader comes or End is typed.
  constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK;
  int descriptor = ::open(path.c_str(), flags, 0666);
  while (descriptor < 0 && errno == ENXIO && isFifo(path)) {
    if (wait(-1, 0) == Readiness::STOP) return std::make_unique<DescriptorOutputFile>(wait);
    descriptor = ::open(path.c_str(), flags, 0666);
  }
  if (descriptor < 0) raiseFault(faultCodeForErrno(errno, false), faultLines::FILE_OPEN_WRITE);
  struct stat kind {};
  if (::fstat(descriptor, &kind) == 0 && !S_ISREG(kind.st_mode)) {
    return std::make_unique<DescriptorOutputFile>(descriptor, wait);
  }
  return std::make_unique<HostOutputFile>(blockingStream(descriptor, false));
}

}  // namespace

std::unique_ptr<OutputFile> createHostFile(const std::string& path, WriteMode mode,
                                           const ReadyWait& wait) {
  auto inPlace = [&wait](const std::string& name) { return createInPlace(name, wait); };
  switch (mode) {
    case WriteMode::REPLACE_SAFELY:
      return createFileSafely(path, true, inPlace);
    case WriteMode::NEW_ONLY:
      return createFileSafely(path, false, inPlace);
    case WriteMode::IN_PLACE:
      break;
  }
  return createInPlace(path, wait);
}

std::unique_ptr<InputFile> openHostFile(const std::string& path, const ReadyWait& wait) {
  // Without blocking, a FIFO opens at once; its writer is waited for by the first read.
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) {
    int error = errno;
    if (error == ENOENT) {
      std::error_code ignored;
      auto folder = std::filesystem::path(path).parent_path();
      if (!folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
        raiseFault(faultCodes::PATH_NOT_FOUND, faultLines::FILE_OPEN_READ);
      }
    }
    raiseFault(faultCodeForErrno(error, true), faultLines::FILE_OPEN_READ);
  }
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    int error = errno;
    ::close(descriptor);
    raiseFault(faultCodeForErrno(error, true), faultLines::FILE_OPEN_READ);
  }
  // A folder opens like a file here but can never be read as one.
  if (S_ISDIR(status.st_mode)) {
    ::close(descriptor);
    raiseFault(faultCodes::ACCESS_DENIED, faultLines::FILE_OPEN_READ);
  }
  if (!S_ISREG(status.st_mode)) {
    return std::make_unique<DescriptorInputFile>(descriptor, S_ISFIFO(status.st_mode), wait);
  }
  // The emergency copy of a sheet read from a file is as private as the file.
  noteSheetFileMode(status.st_mode);
  return std::make_unique<HostInputFile>(blockingStream(descriptor, true));
}

std::unique_ptr<OutputFile> breakLinesAt(int lineWidth, std::unique_ptr<OutputFile> target) {
  return std::make_unique<LineBreakingFile>(lineWidth, std::move(target));
}

}  // namespace tabulon
