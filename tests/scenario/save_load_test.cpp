// SAVE and LOAD on the fake: the file-name dialogue, the name rule, the files written, loading
// back, and the faults with what they leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/faults.h"
#include "core/sheet.h"
#include "io/kept_sheet.h"
#include "tests/support/cell_setup.h"
#include "tests/support/code_printer.h"
#include "tests/support/file_contents.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::contentsOf;

// Counts complete records: text after the last CR LF adds nothing, so a file cut off in the middle
// of a record counts one line fewer.
int linesOf(const std::string& text) {
  int count = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}

// The names are sorted because a directory iterator gives no fixed order. A test can then compare
// the whole folder with a literal list, which also shows up any file left behind.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The settings record that opens a saved file: rows, columns, global format, WINDOW setting and
// bold setting. These are the values of a sheet on which nothing has been set.
const std::string EMPTY_HEADER = "50,26,\"2\",\" \",\"ON\"\r\n";

// The first two scenarios run out of keys at successive questions, so each shows the dialogue
// waiting at that point. The third answers both and lets the save go through.
TEST(Save, AnEmptyAnswerOnAFreshStartWritesSavedQx) {
  Scenario asking;
  asking.runOnSheet("/S");
  EXPECT_EQ(trimmedRight(asking.row(1)),
            "Default = SAVED   Enter filespec for spreadsheet data file:");
  Scenario disk;
  disk.runOnSheet("/S{Enter}");
  EXPECT_EQ(trimmedRight(disk.row(1)), "Insert disk in specified or default drive; press any key:");
  EXPECT_FALSE(fs::exists(disk.fake().folder() / "SAVED.QX"));  // not before the key

  Scenario s;
  // Any key answers the disk question, and the Down is used up there: the contents line at the end
  // still shows A01, not A02.
  s.runOnSheet("/S{Enter}{Down}");
  ASSERT_NE(s.fake().find("Saving data to SAVED.QX"), nullptr);
  EXPECT_EQ(s.fake().find("Saving data to SAVED.QX")->row, 1);
  std::string saved = contentsOf(s.fake().folder() / "SAVED.QX");
  EXPECT_EQ(saved.substr(0, EMPTY_HEADER.size()), EMPTY_HEADER);
  // One settings record and then a record for each of the 50 * 26 = 1300 cells, blank ones
  // included, which makes 1301 lines.
  EXPECT_EQ(linesOf(saved), 1 + 50 * 26);
  EXPECT_EQ(defaultFile, "SAVED.QX");
  EXPECT_EQ(s.contentsLine(), "A01=(blank)");  // no message once saved
}

TEST(Save, TheNameRule) {
  // The extension is added only when the answer has no dot anywhere, so the dot in the folder name
  // of "old.dir/plan" is enough to keep it off. The answer is first cut by the field rules: an
  // unquoted comma ends it, leading spaces go, and quotes let a comma through.
  const std::pair<const char*, const char*> cases[] = {
      {"budget", "budget.QX"},   {"budget.dat", "budget.dat"},
      {"budget.", "budget."},    {"old.dir/plan", "old.dir/plan"},
      {".plan", ".plan"},        {"a,b", "a.QX"},
      {"  spaced", "spaced.QX"}, {"\"quoted,name\"", "quoted,name.QX"},
  };
  for (const auto& [answer, name] : cases) {
    Scenario s;
    // Needed by the "old.dir/plan" case alone: saving into a folder that does not exist is fault
    // 76.
    fs::create_directory(s.fake().folder() / "old.dir");
    s.runOnSheet(std::string("/S") + answer + "{Enter}{Esc}");
    EXPECT_TRUE(fs::exists(s.fake().folder() / name)) << answer;
    EXPECT_EQ(defaultFile, name) << answer;
    // The next question offers it.
    s.continueWith("/S");
    EXPECT_EQ(trimmedRight(s.row(1)),
              "Default = " + std::string(name) + "   Enter filespec for spreadsheet data file:");
  }
}

TEST(Save, WritesOnlyTheSizeInUse) {
  Scenario s;
  // The first two answers of /Z are rows and columns, so 10 and 5 leave 10 * 5 = 50 cell records
  // after the settings record, 51 lines in all.
  s.runOnSheet("/Z10{Enter}5{Enter}{Enter}{Enter}{Enter}/Ssmall{Enter}{Enter}");
  std::string saved = contentsOf(s.fake().folder() / "small.QX");
  EXPECT_EQ(linesOf(saved), 51);
  EXPECT_EQ(saved.substr(0, 19), "10,5,\"2\",\" \",\"ON\"\r\n");
}

TEST(Save, AFailedSaveKeepsTheEarlierFileAndReportsItsFault) {
  Scenario s;
  s.runOnSheet("+12.5{Enter}/Skeep{Enter}{Enter}");
  std::string earlier = contentsOf(s.fake().folder() / "keep.QX");
  // A file of 1301 lines is far longer than this limit, so the fault comes in the middle of
  // writing, when a save made straight over keep.QX would already have destroyed the earlier
  // contents.
  s.fake().failWritingAfter(100, faultCodes::DISK_FULL);
  // The empty answer takes the default name, keep.QX, from the first save. The Esc ends the fault
  // message, which is why the message is looked for among the recorded writes and the contents
  // line is back to A02.
  s.continueWith("{Down}+7{Enter}/S{Enter}{Enter}{Esc}");
  EXPECT_NE(s.fake().find("ERROR  61  IN LINE NUMBER  " + std::to_string(faultLines::FILE_WRITE) +
                          "   Press return to continue:"),
            nullptr);
  EXPECT_EQ(s.contentsLine(), "A02= 7");
  EXPECT_EQ(contentsOf(s.fake().folder() / "keep.QX"), earlier);
  // The unfinished save must leave no partial file under another name either.
  EXPECT_EQ(namesIn(s.fake().folder()), std::vector<std::string>{"keep.QX"});
  EXPECT_EQ(cellAt(1, 2).value, 7.0f);  // the sheet is as it was

  s.fake().failNextFileOperation(faultCodes::WRITE_PROTECTED);
  s.continueWith("/S{Enter}{Enter}");
  EXPECT_EQ(s.contentsLine().substr(0, 10), "ERROR  70 ");
  EXPECT_EQ(contentsOf(s.fake().folder() / "keep.QX"), earlier);
}

TEST(Load, BringsBackWhatWasSaved) {
  Scenario s;
  s.runOnSheet("'Total{Enter}{Down}+12.5{Enter}/Wr");
  s.continueWith("/Sbook{Enter}{Enter}/N ");
  EXPECT_TRUE(cellAt(1, 1).isBlank());
  // The cursor is moved to B02 first, so that finding it on A01 afterwards proves the load put it
  // there. The /N before has emptied the sheet, so the cells can only come from the file.
  s.continueWith("{Right}{Down}/Lbook{Enter}{Enter}");
  ASSERT_NE(s.fake().find("Loading data from book.QX"), nullptr);
  EXPECT_EQ(cellAt(1, 1).text, "Total");
  EXPECT_EQ(cellAt(1, 2).value, 12.5f);
  EXPECT_EQ(curRow, 1);
  EXPECT_EQ(curCol, 1);
  EXPECT_EQ(titleMode, 'R');
  EXPECT_EQ(s.contentsLine(), "A01=Total");
  EXPECT_EQ(s.text(3, 4, 8), "Total   ");
  EXPECT_EQ(defaultFile, "book.QX");
}

TEST(Load, AMissingFileIsFileNotFoundAndTheSheetStays) {
  Scenario s;
  s.runOnSheet("+3{Enter}/Lnothing{Enter}{Enter}");
  EXPECT_EQ(s.contentsLine(), "FILE NOT FOUND.  Press return to continue:");
  EXPECT_EQ(s.beeps(), 1);
  EXPECT_EQ(s.attributeAt(curRow + 2, 4), attributes::NORMAL);  // the cursor was taken off
  s.continueWith("{Down}");
  EXPECT_EQ(cellAt(1, 1).value, 3.0f);
  EXPECT_EQ(defaultFile, "nothing.QX");
  EXPECT_EQ(s.contentsLine(), "A02=(blank)");  // the key went to the trap, not the sheet
}

TEST(Load, RealFileSystemFaultsLeaveTheSheetAsItWas) {
  // A folder standing where the file should be gives 75 and a missing folder on the way gives 76,
  // for loading and saving alike. The faults come from real folders here, not from one set on the
  // fake.
  const std::pair<const char*, const char*> cases[] = {
      {"/Lfolder.QX{Enter}{Enter}", "ERROR  75 "},
      {"/Lnowhere/a{Enter}{Enter}", "ERROR  76 "},
      {"/Sfolder.QX{Enter}{Enter}", "ERROR  75 "},
      {"/Snowhere/a{Enter}{Enter}", "ERROR  76 "},
  };
  for (const auto& [keys, message] : cases) {
    Scenario s;
    fs::create_directory(s.fake().folder() / "folder.QX");
    s.runOnSheet(std::string("+5{Enter}") + keys);
    EXPECT_EQ(s.contentsLine().substr(0, 10), message) << keys;
    EXPECT_EQ(cellAt(1, 1).value, 5.0f);
    EXPECT_EQ(maxRow, 50);
  }
}

TEST(Load, AShortFileIsFaultSixtyTwoAndKeepsWhatWasRead) {
  Scenario s;
  // The settings record promises 2 * 2 = 4 cells but only A01 follows, so reading the second cell
  // runs past the end. By then the settings and A01 are already stored, and they stay.
  std::ofstream(s.fake().folder() / "short.QX", std::ios::binary)
      << "2,2,\"I\",\" \",\"OFF\"\r\n\"G\",\"\",4\r\n";
  s.runOnSheet("{Down}{Down}/Lshort{Enter}{Enter}");
  EXPECT_EQ(s.contentsLine(), "ERROR  62  IN LINE NUMBER  " +
                                  std::to_string(faultLines::LOAD_PAST_END) +
                                  "   Press return to continue:");
  s.continueWith("");
  EXPECT_EQ(maxRow, 2);
  EXPECT_EQ(boldMode, "OFF");
  EXPECT_EQ(cellAt(1, 1).value, 4.0f);
  EXPECT_EQ(curRow, 3);  // not reset
}

TEST(Load, KeepsTheLongestGeneratedEquationsWhole) {
  Scenario s;
  s.runOnSheet("");
  for (int row = 1; row <= GRID_ROWS; ++row) {
    // Each cell holds column plus row, so the mean over columns 1-10 and rows 11-20 is 5.5 + 15.5
    // = 21.
    for (int column = 1; column <= GRID_COLS; ++column) putNumber(column, row, column + row);
  }
  // The whole grid in A01 (itself and Z01 included), the mean of 100 cells in Z01.
  s.continueWith("/Ta1{Enter}z50{Enter}.z1{Enter}/Aa11{Enter}j20{Enter}");
  const Cell total = cellAt(1, 1);
  const Cell average = cellAt(26, 1);
  // 1300 references of 3 characters and the 1299 plus signs between them: 3900 + 1299 = 5199.
  ASSERT_EQ(total.text.size(), 5199u);
  ASSERT_EQ(average.text.size(), 4 * 100 - 1 + 5u);
  EXPECT_EQ(average.value, 21.0f);  // (c + r) over columns 1-10 and rows 11-20

  // The save comes before /C, so the file holds the values as first made. A01 is part of its own
  // sum and changes with every computation, so its computed value is noted here and compared after
  // one /C on the loaded sheet, which starts from the same values.
  s.continueWith("/Sgrid{Enter}{Enter}/C");
  const float totalComputed = cellAt(1, 1).value;
  const float averageComputed = cellAt(26, 1).value;
  s.continueWith("/N ");
  ASSERT_TRUE(cellAt(1, 1).isBlank());
  s.continueWith("/Lgrid{Enter}{Enter}");
  for (const auto& [loaded, made] : {std::pair{cellAt(1, 1), total}, {cellAt(26, 1), average}}) {
    EXPECT_EQ(loaded.text, made.text);
    EXPECT_EQ(loaded.value, made.value);
    EXPECT_EQ(loaded.format, made.format);
  }
  s.continueWith("/C");
  EXPECT_EQ(cellAt(1, 1).value, totalComputed);
  EXPECT_EQ(cellAt(26, 1).value, averageComputed);
  EXPECT_EQ(cellAt(26, 1).value, 21.0f);
}

TEST(Load, AnEndlessDeviceStopsAtTheBoundWithFaultSixtyTwoAndTheSheetAsItWas) {
  // The "." folder in the path is there for its dot, which keeps the name rule from adding .QX.
  // The second name reaches the same device through a link that looks like an ordinary data file.
  for (const char* name : {"/dev/./zero", "zero.QX"}) {
    Scenario s;
    fs::create_symlink("/dev/zero", s.fake().folder() / "zero.QX");
    s.runOnSheet(std::string("+5{Enter}/L") + name + "{Enter}{Enter}");
    EXPECT_EQ(s.contentsLine(), "ERROR  62  IN LINE NUMBER  " +
                                    std::to_string(faultLines::LOAD_TOO_LONG) +
                                    "   Press return to continue:")
        << name;
    EXPECT_EQ(maxRow, 50);
    EXPECT_EQ(maxCol, 26);
    EXPECT_EQ(cellAt(1, 1).value, 5.0f);
  }
}

TEST(Load, ALongFileUnderTheBoundLoadsWhole) {
  // A file of 9 MiB: a short sheet, then blank lines the reader skips on its way to the end.
  Scenario s;
  {
    // The inner block closes the stream, so that everything is on disk before /L reads it.
    std::ofstream file(s.fake().folder() / "long.QX", std::ios::binary);
    file << "1,1,\"2\",\" \",\"ON\"\r\n\"G\",\"\",7\r\n";
    file << std::string(9 << 20, ' ');
  }
  s.runOnSheet("/Llong{Enter}{Enter}");
  EXPECT_EQ(s.contentsLine(), "A01= 7");
  EXPECT_EQ(maxRow, 1);
}

TEST(Load, EndStopsItWithoutAMessageKeepingWhatWasStored) {
  Scenario s;
  // The End is typed ahead so that it is already waiting when the load looks for it; the device
  // itself would never come to an end.
  s.runOnSheet("+5{Enter}{Down}/L/dev/./zero{Enter}{Enter}{Ahead}{End}");
  EXPECT_EQ(s.contentsLine(), "A02=(blank)");  // the cursor stays; no fault is shown
  EXPECT_EQ(maxRow, 50);
  EXPECT_EQ(cellAt(1, 1).value, 5.0f);
  // A load that was stopped does not count as keeping the sheet: the 5 typed before is still
  // unsaved.
  EXPECT_TRUE(sheetChangedSinceKept());
}

// A folder in $HOME for the emergency copy, removed afterwards.
class EmergencyCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the string must be writable, and afterwards it holds
    // the path of the folder made.
    std::string pattern = (fs::temp_directory_path() / "tabulon-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home_ = pattern;
    const char* saved = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. A null pointer must not
    // reach the string.
    savedHome_ = saved ? saved : "";
    setenv("HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", savedHome_.c_str(), 1);
    fs::remove_all(home_);
  }
  fs::path home_;
  std::string savedHome_;
};

TEST_F(EmergencyCopy, WrittenOnlyWithChangesAndNeverOverAFile) {
  Scenario s;
  s.runOnSheet("");
  EXPECT_EQ(writeEmergencyCopy(), std::nullopt);
  s.continueWith("+42{Enter}");
  EXPECT_EQ(writeEmergencyCopy(), "RESCUE.QX");
  // An emergency copy does not mark the sheet as kept, so a second call writes again, under the
  // next free name.
  EXPECT_EQ(writeEmergencyCopy(), "RESCUE1.QX");
  EXPECT_EQ(contentsOf(s.fake().folder() / "RESCUE1.QX"),
            contentsOf(s.fake().folder() / "RESCUE.QX"));
  EXPECT_NE(contentsOf(s.fake().folder() / "RESCUE.QX").find("\"G\",\"\",42\r\n"),
            std::string::npos);

  s.continueWith("/Skept{Enter}{Enter}");
  EXPECT_EQ(writeEmergencyCopy(), std::nullopt);  // saved since
  // Four empty answers keep the sizes and the printer settings; only the fifth, the bold setting,
  // changes.
  s.continueWith("/Z{Enter}{Enter}{Enter}{Enter}OFF{Enter}");
  EXPECT_TRUE(sheetChangedSinceKept());  // a setting stored in the file changed
  s.continueWith("/Lkept{Enter}{Enter}");
  EXPECT_EQ(writeEmergencyCopy(), std::nullopt);  // loaded since
  s.continueWith("/N ");
  EXPECT_EQ(writeEmergencyCopy(), std::nullopt);  // started over
}

TEST_F(EmergencyCopy, AFolderHoldingTheNameIsPassedOver) {
  Scenario s;
  s.runOnSheet("+1{Enter}");
  fs::create_directory(s.fake().folder() / "RESCUE.QX");
  EXPECT_EQ(writeEmergencyCopy(), "RESCUE1.QX");
  EXPECT_TRUE(fs::is_directory(s.fake().folder() / "RESCUE.QX"));
  EXPECT_TRUE(fs::is_regular_file(s.fake().folder() / "RESCUE1.QX"));
}

TEST_F(EmergencyCopy, AfterRescue999TheCurrentFolderTakesNoMoreCopies) {
  Scenario s;
  s.runOnSheet("+1{Enter}");
  // Takes 999 names, RESCUE.QX without a number and then RESCUE1.QX to RESCUE998.QX, which leaves
  // just RESCUE999.QX free.
  for (int number = 0; number <= 998; ++number) {
    const std::string name = number == 0 ? "RESCUE.QX" : "RESCUE" + std::to_string(number) + ".QX";
    std::ofstream(s.fake().folder() / name) << "taken";
  }
  EXPECT_EQ(writeEmergencyCopy(), "RESCUE999.QX");  // the last name the folder takes
  // The numbering starts afresh in the home folder, and the full path is returned, where the
  // current folder gives the bare name.
  EXPECT_EQ(writeEmergencyCopy(), (home_ / "RESCUE.QX").string());
  EXPECT_FALSE(fs::exists(s.fake().folder() / "RESCUE1000.QX"));
}

TEST_F(EmergencyCopy, NeitherFolderWithoutAHome) {
  Scenario s;
  s.runOnSheet("+1{Enter}");
  unsetenv("HOME");
  s.fake().failNextFileOperation(faultCodes::ACCESS_DENIED);
  // The same result as when there is nothing to save, though here changes exist and no folder
  // could take them.
  EXPECT_EQ(writeEmergencyCopy(), std::nullopt);
}

TEST_F(EmergencyCopy, NothingIsWrittenBeforeTheFirstSheetIsShown) {
  {
    // The record of changes outlives a Scenario object, so a run with unsaved changes comes first
    // to show that the next start clears it.
    Scenario earlier;  // a run with changes: what it kept goes with it
    earlier.runOnSheet("+1{Enter}");
    ASSERT_TRUE(sheetChangedSinceKept());
  }
  Scenario s;
  s.run("");  // still at the title box
  EXPECT_FALSE(sheetChangedSinceKept());
  EXPECT_EQ(writeEmergencyCopy(), std::nullopt);
}

TEST_F(EmergencyCopy, GoesHomeWhenTheCurrentFolderTakesNoFile) {
  Scenario s;
  s.runOnSheet("+1{Enter}");
  // Only the next file operation fails, so the attempt in the current folder is refused and the
  // one in the home folder succeeds.
  s.fake().failNextFileOperation(faultCodes::ACCESS_DENIED);
  auto name = writeEmergencyCopy();
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(*name, (home_ / "RESCUE.QX").string());
  EXPECT_TRUE(fs::exists(home_ / "RESCUE.QX"));
}

}  // namespace
}  // namespace tabulon
