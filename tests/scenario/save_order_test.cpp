// The order in which a written sheet reaches the disk: the new file's bytes are synced before its
// name replaces the earlier file, and the folder holding the name is synced after. The calls are
// recorded by wrappers around the C library's own, which this test binary defines in its place.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/kept_sheet.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

// The calls seen while a test records; null otherwise, when the wrappers only pass calls on.
std::vector<std::string>* recordedCalls = nullptr;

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

extern "C" {

int fsync(int fd) {
  record("sync " + pathOfDescriptor(fd));
  static const auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

int fdatasync(int fd) {
  record("sync " + pathOfDescriptor(fd));
  static const auto real = next<int (*)(int)>("fdatasync");
  return real(fd);
}

int rename(const char* from, const char* to) noexcept {
  record("move " + pathNamed(AT_FDCWD, from) + " " + pathNamed(AT_FDCWD, to));
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  record("move " + pathNamed(fromFolder, from) + " " + pathNamed(toFolder, to));
  static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned flags) noexcept {
  record("move " + pathNamed(fromFolder, from) + " " + pathNamed(toFolder, to));
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) noexcept {
  record("move " + pathNamed(AT_FDCWD, from) + " " + pathNamed(AT_FDCWD, to));
  static const auto real = next<int (*)(const char*, const char*)>("link");
  return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  // A descriptor given as the source (AT_EMPTY_PATH) names the file it is open on.
  std::string source = (flags & AT_EMPTY_PATH) != 0 && *from == '\0' ? pathOfDescriptor(fromFolder)
                                                                     : pathNamed(fromFolder, from);
  record("move " + source + " " + pathNamed(toFolder, to));
  static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return real(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"

namespace tabulon {
namespace {

// Checks that the file moved to `target` was synced before the move, and its folder after it.
void expectSyncedAroundTheMove(const std::vector<std::string>& calls, const fs::path& target) {
  const std::string name = fs::weakly_canonical(target).string();
  const std::string folder = fs::weakly_canonical(target.parent_path()).string();
  size_t move = calls.size();
  std::string moved;
  for (size_t k = 0; k < calls.size(); ++k) {
    const std::string suffix = " " + name;
    if (calls[k].rfind("move ", 0) == 0 && calls[k].size() > suffix.size() &&
        calls[k].compare(calls[k].size() - suffix.size(), suffix.size(), suffix) == 0) {
      move = k;
      moved = calls[k].substr(5, calls[k].size() - 5 - suffix.size());
    }
  }
  std::string all;
  for (const std::string& call : calls) all += "\n  " + call;
  ASSERT_LT(move, calls.size()) << "no new file was moved to " << name << ":" << all;
  bool syncedBefore = false, folderAfter = false;
  for (size_t k = 0; k < move; ++k) syncedBefore |= calls[k] == "sync " + moved;
  for (size_t k = move + 1; k < calls.size(); ++k) folderAfter |= calls[k] == "sync " + folder;
  EXPECT_TRUE(syncedBefore) << moved << " was not synced before it took the name:" << all;
  EXPECT_TRUE(folderAfter) << "the folder was not synced after the move:" << all;
}

class SaveOrder : public ::testing::Test {
 protected:
  void SetUp() override { recordedCalls = &calls_; }
  void TearDown() override { recordedCalls = nullptr; }
  std::vector<std::string> calls_;
};

TEST_F(SaveOrder, ANewFileAndAReplacedOneAreSyncedBeforeTheyTakeTheName) {
  Scenario s;
  s.runOnSheet("+1{Enter}/Sbook{Enter}{Enter}");
  expectSyncedAroundTheMove(calls_, s.fake().folder() / "book.QX");
  calls_.clear();
  s.continueWith("+2{Enter}/Sbook{Enter}{Enter}");
  expectSyncedAroundTheMove(calls_, s.fake().folder() / "book.QX");
}

TEST_F(SaveOrder, TheEmergencyCopyIsSyncedBeforeItTakesItsName) {
  Scenario s;
  s.runOnSheet("+1{Enter}");
  ASSERT_EQ(writeEmergencyCopy(), "RESCUE.QX");
  expectSyncedAroundTheMove(calls_, s.fake().folder() / "RESCUE.QX");
}

}  // namespace
}  // namespace tabulon
