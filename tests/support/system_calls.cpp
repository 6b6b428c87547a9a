// The wrappers of the C library's file calls: each records what it does while a test records,
// fails where a test asked it to, and otherwise passes the call on to the library's own.
#include "tests/support/system_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// The calls seen while a test records; null otherwise.
std::vector<std::string>* recordedCalls = nullptr;

struct PlannedFailure {
  std::string name;
  int callsLeft;  // the failing call when it reaches 0
  int error;
};

std::mutex plannedLock;
std::vector<PlannedFailure> planned;
std::atomic<int> plannedCount{0};                // read without the lock on every call
std::vector<unsigned long long> plannedNumbers;  // what getrandom gives next, first at the back

// The error the call `name` fails with now, or 0 when it goes on as usual.
int plannedError(const char* name) {
  if (plannedCount.load() == 0) return 0;
  std::lock_guard lock(plannedLock);
  int error = 0;
  for (auto failure = planned.begin(); failure != planned.end();) {
    if (failure->name == name && --failure->callsLeft == 0) {
      if (error == 0) error = failure->error;
      failure = planned.erase(failure);
      --plannedCount;
    } else {
      ++failure;
    }
  }
  return error;
}

std::string pathOfDescriptor(int fd) {
  std::error_code error;
  fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  return error ? "?" : target.string();
}

// A path as the call names it, made absolute from the folder `dirfd` stands for, with the links
// of its folder resolved so that it compares with the path of a descriptor.
std::string pathNamed(int dirfd, const char* path) {
  fs::path named(path);
  if (named.is_relative()) {
    named = (dirfd == AT_FDCWD ? fs::current_path() : fs::path(pathOfDescriptor(dirfd))) / named;
  }
  std::error_code error;
  fs::path folder = fs::weakly_canonical(named.parent_path(), error);
  return (error ? named.parent_path() : folder).string() + "/" + named.filename().string();
}

void record(const std::string& call) {
  if (recordedCalls != nullptr) recordedCalls->push_back(call);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void recordSystemCalls(std::vector<std::string>* calls) {
  recordedCalls = calls;
}

void failSystemCall(const std::string& name, int error, int nth) {
  std::lock_guard lock(plannedLock);
  planned.push_back({name, nth, error});
  ++plannedCount;
}

void giveRandomNumber(unsigned long long number) {
  std::lock_guard lock(plannedLock);
  plannedNumbers.insert(plannedNumbers.begin(), number);
}

// Takes the next planned random number into `number`; false when none is planned.
bool takeRandomNumber(unsigned long long& number) {
  std::lock_guard lock(plannedLock);
  if (plannedNumbers.empty()) return false;
  number = plannedNumbers.back();
  plannedNumbers.pop_back();
  return true;
}

SystemCallFailures::~SystemCallFailures() {
  std::lock_guard lock(plannedLock);
  planned.clear();
  plannedCount = 0;
  plannedNumbers.clear();
}

int SystemCallFailures::pending() const {
  return plannedCount.load();
}

}  // namespace tabulon::testing

using tabulon::testing::next;
using tabulon::testing::pathNamed;
using tabulon::testing::pathOfDescriptor;
using tabulon::testing::plannedError;
using tabulon::testing::record;
using tabulon::testing::takeRandomNumber;

// Fails the call with the planned error before it does anything.
#define FAIL_IF_PLANNED(name, failed)   \
  if (int error = plannedError(name)) { \
    errno = error;                      \
    return failed;                      \
  }

extern "C" {

int fsync(int fd) {
  record("sync " + pathOfDescriptor(fd));
  FAIL_IF_PLANNED("fsync", -1);
  static const auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  record("sync " + pathOfDescriptor(fd));
  FAIL_IF_PLANNED("fdatasync", -1);
  static const auto real = next<int (*)(int)>("fdatasync");
  return real(fd);
}

int rename(const char* from, const char* to) noexcept {
  record("move " + pathNamed(AT_FDCWD, from) + " " + pathNamed(AT_FDCWD, to));
  FAIL_IF_PLANNED("rename", -1);
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  record("move " + pathNamed(fromFolder, from) + " " + pathNamed(toFolder, to));
  FAIL_IF_PLANNED("renameat", -1);
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned flags) noexcept {
  record("move " + pathNamed(fromFolder, from) + " " + pathNamed(toFolder, to));
  FAIL_IF_PLANNED("renameat2", -1);
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) noexcept {
  record("move " + pathNamed(AT_FDCWD, from) + " " + pathNamed(AT_FDCWD, to));
  FAIL_IF_PLANNED("link", -1);
  static const auto real = next<int (*)(const char*, const char*)>("link");
  return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  // A descriptor given as the source (AT_EMPTY_PATH) names the file it is open on.
  std::string source = (flags & AT_EMPTY_PATH) != 0 && *from == '\0' ? pathOfDescriptor(fromFolder)
                                                                     : pathNamed(fromFolder, from);
  record("move " + source + " " + pathNamed(toFolder, to));
  FAIL_IF_PLANNED("linkat", -1);
  static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return real(fromFolder, from, toFolder, to, flags);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
  FAIL_IF_PLANNED("fchown", -1);
  static const auto real = next<int (*)(int, uid_t, gid_t)>("fchown");
  return real(fd, owner, group);
}

int fchmod(int fd, mode_t mode) noexcept {
  FAIL_IF_PLANNED("fchmod", -1);
  static const auto real = next<int (*)(int, mode_t)>("fchmod");
  return real(fd, mode);
}

int ftruncate(int fd, off_t length) noexcept {
  FAIL_IF_PLANNED("ftruncate", -1);
  static const auto real = next<int (*)(int, off_t)>("ftruncate");
  return real(fd, length);
}

int close(int fd) {
  static const auto real = next<int (*)(int)>("close");
  int error = plannedError("close");
  int closed = real(fd);
  if (error == 0) return closed;
  errno = error;
  return -1;
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset) {
  FAIL_IF_PLANNED("pwrite", -1);
  static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return real(fd, bytes, size, offset);
}

ssize_t pread(int fd, void* bytes, size_t size, off_t offset) {
  FAIL_IF_PLANNED("pread", -1);
  static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return real(fd, bytes, size, offset);
}

ssize_t read(int fd, void* bytes, size_t size) {
  FAIL_IF_PLANNED("read", -1);
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, bytes, size);
}

ssize_t write(int fd, const void* bytes, size_t size) {
  FAIL_IF_PLANNED("write", -1);
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, bytes, size);
}

FILE* fdopen(int fd, const char* mode) noexcept {
  FAIL_IF_PLANNED("fdopen", nullptr);
  static const auto real = next<FILE* (*)(int, const char*)>("fdopen");
  return real(fd, mode);
}

ssize_t readlink(const char* path, char* target, size_t size) noexcept {
  FAIL_IF_PLANNED("readlink", -1);
  static const auto real = next<ssize_t (*)(const char*, char*, size_t)>("readlink");
  return real(path, target, size);
}

ssize_t getrandom(void* bytes, size_t size, unsigned flags) {
  FAIL_IF_PLANNED("getrandom", -1);
  unsigned long long number = 0;
  if (size == sizeof number && takeRandomNumber(number)) {
    std::memcpy(bytes, &number, sizeof number);
    return static_cast<ssize_t>(size);
  }
  static const auto real = next<ssize_t (*)(void*, size_t, unsigned)>("getrandom");
  return real(bytes, size, flags);
}

}  // extern "C"
