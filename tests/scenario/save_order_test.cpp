// The order in which a written sheet reaches the disk: the new file's bytes are synced before its
// name replaces the earlier file, and the folder holding the name is synced after. The calls are
// recorded by wrappers around the C library's own, which this test binary defines in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "io/kept_sheet.h"
#include "tests/support/scenario.h"
#include "tests/support/system_calls.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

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
  void SetUp() override { testing::recordSystemCalls(&calls_); }
  void TearDown() override { testing::recordSystemCalls(nullptr); }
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
