// Host files for the data file and printing to a file; errors become fault numbers.
#include "host/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/faults.h"
#include "host/safe_file.h"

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

 private:
  int width_;
  int column_ = 0;
  std::unique_ptr<OutputFile> target_;
};

}  // namespace

namespace {
std::unique_ptr<OutputFile> createInPlace(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file) raiseFault(faultCodeForErrno(errno, false), faultLines::FILE_OPEN_WRITE);
  // A FIFO or a device gets each write at once: with a slow reader a write waits only for room
  // for itself, and nothing held back is left to wait for when End closes a printout.
  struct stat kind {};
  if (::fstat(::fileno(file.get()), &kind) == 0 &&
      (S_ISFIFO(kind.st_mode) || S_ISCHR(kind.st_mode))) {
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
  }
  return std::make_unique<HostOutputFile>(std::move(file));
}
}  // namespace

std::unique_ptr<OutputFile> createHostFile(const std::string& path, WriteMode mode) {
  switch (mode) {
    case WriteMode::REPLACE_SAFELY:
      return createFileSafely(path, true, createInPlace);
    case WriteMode::NEW_ONLY:
      return createFileSafely(path, false, createInPlace);
    case WriteMode::IN_PLACE:
      break;
  }
  return createInPlace(path);
}

std::unique_ptr<InputFile> openHostFile(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) {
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
  // A folder opens like a file here but can never be read as one.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    raiseFault(faultCodes::ACCESS_DENIED, faultLines::FILE_OPEN_READ);
  }
  // The emergency copy of a sheet read from a file is as private as the file.
  struct stat status {};
  if (::fstat(::fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode)) {
    noteSheetFileMode(status.st_mode);
  }
  return std::make_unique<HostInputFile>(std::move(file));
}

std::unique_ptr<OutputFile> breakLinesAt(int lineWidth, std::unique_ptr<OutputFile> target) {
  return std::make_unique<LineBreakingFile>(lineWidth, std::move(target));
}

}  // namespace tabulon
