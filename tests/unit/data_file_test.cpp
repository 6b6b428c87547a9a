// The data file as bytes: the Part's example both ways, number and text items, the tolerant
// reader, and files that are short, broken or too large.
#include "io/data_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/faults.h"
#include "core/sheet.h"
#include "tests/support/code_printer.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

// A file that hands out its bytes a few at a time, so that every item meets the end of a read.
class TrickleInput : public InputFile {
 public:
  // Holds a view and copies nothing, so the bytes passed in must outlive the input. The step must
  // be at least 1: with 0 readBytes would return 0 at once, which reads as the end of the file.
  TrickleInput(std::string_view bytes, size_t step) : bytes_(bytes), step_(step) {}
  // The cast to unsigned char keeps bytes above 127 positive, so a CP437 byte such as 0x82 arrives
  // as 130 and not as a negative number.
  std::optional<unsigned char> readByte() override {
    if (next_ >= bytes_.size()) return std::nullopt;
    return static_cast<unsigned char>(bytes_[next_++]);
  }
  // Hands out the smallest of what is asked, the step and what is left. With 5 bytes and a step of
  // 4, a large request gets 4, then 1, then 0, and 0 is the end. Because the count is capped by
  // what is left, next_ never passes the size and the subtraction cannot wrap.
  size_t readBytes(char* buffer, size_t size) override {
    size_t count = std::min({size, step_, bytes_.size() - next_});
    bytes_.copy(buffer, count, next_);
    next_ += count;
    return count;
  }

 private:
  std::string_view bytes_;
  size_t step_;
  size_t next_ = 0;
};

// The sheet is global state shared by the tests, so it is reset both before and after each one.
// Within a test, successive loads work on the same sheet unless the test resets it, and several
// tests rely on that.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setPlatform(fake);
    resetSheetState();
  }
  void TearDown() override { resetSheetState(); }

  // Loads `bytes`, handed out `step` at a time when step is not 0; the fault number, or 0 when
  // the load completed.
  int faultOfLoading(std::string_view bytes, size_t step = 0) {
    // Both branches run the same reader. The second one feeds it through TrickleInput and then has
    // to call settleLoadedSheet itself. When readDataFile throws, that call is skipped, so a
    // broken load does not settle the sheet.
    try {
      if (step == 0) {
        loadSheetFromBytes(bytes);
      } else {
        TrickleInput input(bytes, step);
        readDataFile(input);
        settleLoadedSheet();
      }
    } catch (const RunFault& fault) {
      return fault.faultCode;
    }
    return 0;
  }
  // Bytes whole, and in reads so short that no item is wholly in one: each rule holds both on
  // the reader's quick path and on its byte-by-byte one.
  static constexpr size_t STEPS[] = {0, 1, 4};

  // GoogleTest builds a new fixture for each test, so the beeps and screen rows seen in one test
  // do not come from another.
  FakePlatform fake;
};

// The first line holds rows, columns, global format, title mode and bold mode, with rows before
// columns. Then comes one record of format, text and value per cell, row by row: A01, B01, C01,
// A02, B02, C02.
const std::string EXAMPLE =
    "2,3,\"2\",\" \",\"ON\"\r\n"
    "\"!\",\"Q1 total\",0\r\n"
    "\"G\",\"\",12.5\r\n"
    "\"\",\"\",0\r\n"
    "\"2\",\"\",-3\r\n"
    "\"G\",\"B01*2\",25\r\n"
    "\"I\",\"\",.1000000014901161\r\n";

// Takes the column before the row, as cellAt does. The value is compared exactly, because a value
// must come back as the same single and not merely a close one. The trace names the cell, since a
// failure is reported at a line in this helper and not at its caller.
void expectCell(int column, int row, Code format, const std::string& text, float value) {
  SCOPED_TRACE(testing::Message() << "cell " << column << "," << row);
  const Cell& cell = cellAt(column, row);
  EXPECT_EQ(cell.format, format);
  EXPECT_EQ(cell.text, text);
  EXPECT_EQ(cell.value, value);
}

// C01 is not set here and still gets a record, an empty format and text with the value 0. Records
// carry no cell address, so leaving one out would shift the cells after it.
TEST_F(DataFileTest, TheExampleSheetIsWrittenByteForByte) {
  maxRow = 2;
  maxCol = 3;
  applySheetSize();
  cellAt(1, 1) = Cell{0.0f, "Q1 total", LABEL_FORMAT};
  cellAt(2, 1) = Cell{12.5f, "", 'G'};
  cellAt(1, 2) = Cell{-3.0f, "", '2'};
  cellAt(2, 2) = Cell{25.0f, "B01*2", 'G'};
  // The single nearest to 0.1 is slightly above it, and that is why the example file shows
  // .1000000014901161 and not .1.
  cellAt(3, 2) = Cell{0.1f, "", 'I'};
  cellAt(4, 1) = Cell{7.0f, "", 'G'};  // beyond the size in use: not written
  EXPECT_EQ(dataFileBytes(), EXAMPLE);
}

TEST_F(DataFileTest, TheExampleBytesLoadAsTheExampleSheet) {
  // Old contents, cursor and window are set away from their starting values, so that the checks
  // below fail if the load does not replace or reset them.
  cellAt(1, 1) = Cell{9.0f, "old", 'G'};
  curRow = 5;
  curCol = 4;
  winTop = 2;
  winLeft = 3;
  EXPECT_EQ(faultOfLoading(EXAMPLE), 0);
  EXPECT_EQ(maxRow, 2);
  EXPECT_EQ(maxCol, 3);
  EXPECT_EQ(globalFormat, '2');
  EXPECT_EQ(titleMode, ' ');
  EXPECT_EQ(boldMode, "ON");
  expectCell(1, 1, '!', "Q1 total", 0.0f);
  expectCell(2, 1, 'G', "", 12.5f);
  expectCell(3, 1, BLANK_FORMAT, "", 0.0f);
  expectCell(1, 2, '2', "", -3.0f);
  expectCell(2, 2, 'G', "B01*2", 25.0f);
  expectCell(3, 2, 'I', "", 0.1f);
  EXPECT_EQ(curRow, 1);
  EXPECT_EQ(curCol, 1);
  EXPECT_EQ(winTop, 0);
  EXPECT_EQ(winLeft, 0);
  // Saving what was just loaded must give the same bytes, which also covers anything the checks
  // above do not look at.
  EXPECT_EQ(dataFileBytes(), EXAMPLE);
}

// A fraction drops the zero before its point, so -0.25 becomes -.25, while zero itself stays a
// single 0.
TEST(DataFileItems, NumberItems) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},     {50.0f, "50"},    {-3.0f, "-3"},
      {12.5f, "12.5"}, {-0.25f, "-.25"}, {0.1f, ".1000000014901161"},
  };
  for (const auto& [value, item] : cases) EXPECT_EQ(numberItem(value), item) << value;
}

TEST_F(DataFileTest, EveryValueReadsBackAsTheSameSingle) {
  // The list takes in the largest finite single, the smallest normal one (negated) and 1e-45f,
  // which is the smallest subnormal. 16777217 has no single of its own and is already 16777216 in
  // the array. Each value takes a column of row 1, so the list must not grow past 26.
  const float values[] = {0.1f,   -0.25f,       1e20f,       3.4028235e38f, -1.17549435e-38f,
                          1e-45f, 123456789.0f, 16777217.0f, 0.3f,          2.0f / 3.0f};
  maxRow = 1;
  maxCol = static_cast<int16_t>(std::size(values));
  applySheetSize();
  for (size_t i = 0; i < std::size(values); ++i) {
    cellAt(static_cast<int>(i) + 1, 1) = Cell{values[i], "", 'G'};
  }
  std::string bytes = dataFileBytes();
  for (size_t step : STEPS) {
    // The bytes were taken before this reset, so the values compared below can come only from the
    // file.
    resetSheetState();
    ASSERT_EQ(faultOfLoading(bytes, step), 0) << bytes;
    for (size_t i = 0; i < std::size(values); ++i) {
      EXPECT_EQ(cellAt(static_cast<int>(i) + 1, 1).value, values[i])
          << numberItem(values[i]) << ", reads of " << step;
    }
  }
}

TEST(DataFileItems, TextItemsDoubleOnlyTheirQuotes) {
  EXPECT_EQ(textItem(""), "\"\"");
  EXPECT_EQ(textItem("a,b"), "\"a,b\"");
  EXPECT_EQ(textItem("say \"hi\""), "\"say \"\"hi\"\"\"");
  // A hex escape runs on for as long as hex digits follow. The t is not one, so \x82 ends before
  // it.
  EXPECT_EQ(textItem("\x82t\xe9"), "\"\x82t\xe9\"");  // CP437 bytes as they are
}

TEST_F(DataFileTest, TextsWithQuotesCommasAndCp437BytesComeBackExactly) {
  // These texts hold the characters that also delimit items. The text x","y is written as
  // "x"",""y"; without the doubling its first quote would end the item and the rest would be read
  // as further items.
  const std::string texts[] = {"\"", "\"\"", "a\"", "\"a", "x\",\"y", "caf\x82", "1,2", ""};
  maxRow = 1;
  maxCol = static_cast<int16_t>(std::size(texts) + 1);
  applySheetSize();
  for (size_t i = 0; i < std::size(texts); ++i) {
    cellAt(static_cast<int>(i) + 1, 1) = Cell{0.0f, texts[i], LABEL_FORMAT};
  }
  cellAt(maxCol, 1) = Cell{4.5f, "", 'G'};  // after them, still in step
  std::string bytes = dataFileBytes();
  resetSheetState();
  ASSERT_EQ(faultOfLoading(bytes), 0);
  for (size_t i = 0; i < std::size(texts); ++i) {
    expectCell(static_cast<int>(i) + 1, 1, '!', texts[i], 0.0f);
  }
  expectCell(maxCol, 1, 'G', "", 4.5f);
}

TEST_F(DataFileTest, TheReaderIsTolerant) {
  const std::string header = "1,1,\"2\",\" \",\"ON\"\r\n";
  // The defaults stand for the usual case, a label with no titles. A case names its format or
  // window only where it expects something else.
  struct Case {
    const char* rule;
    std::string bytes;
    std::string text;  // of A01
    float value;       // of A01
    Code format = LABEL_FORMAT;
    Code window = ' ';
  } cases[] = {
      {"blanks before items", "  1 ,  1,\"2\",\" \",\"ON\"\r\n  \"!\",  \"ab\",  3\r\n", "ab", 3},
      {"unquoted texts", "1,1,2, ,ON\r\n!,ab c,3\r\n", "ab c", 3},
      {"LF line ends", "1,1,\"2\",\" \",\"ON\"\n\"!\",\"ab\",3\n", "ab", 3},
      {"CR line ends", "1,1,\"2\",\" \",\"ON\"\r\"!\",\"ab\",3\r", "ab", 3},
      {"a lone CR before an unquoted item", "1,1,2, ,ON\r!\rab\r3\r", "ab", 3},
      {"a lone CR after a quote, before an unquoted item", header + "\"!\"\rab,3", "ab", 3},
      {"items on lines of their own", "1\r\n1\r\n\"2\"\r\n\" \"\r\n\"ON\"\r\n!\r\nab\r\n3\r\n",
       "ab", 3},
      {"blanks and tabs after a quote", "1,1,\"2\" \t,\" \",\"ON\"\r\n\"!\"\t ,\"ab\"  \r\n3", "ab",
       3},
      {"a quoted item spans commas and line ends", header + "\"!\",\"a,\r\nb\",3", "a,\r\nb", 3},
      {"a number ends at a blank", header + "\"G\",\"\",3 7\r\n", "", 3, 'G'},
      {"not a number gives 0", header + "\"G\",\"\",abc\r\n", "", 0, 'G'},
      {"inf gives 0", header + "\"G\",\"\",inf\r\n", "", 0, 'G'},
      {"-infinity gives 0", header + "\"G\",\"\",-infinity\r\n", "", 0, 'G'},
      {"nan gives 0", header + "\"G\",\"\",nan\r\n", "", 0, 'G'},
      {"NAN gives 0", header + "\"G\",\"\",NAN\r\n", "", 0, 'G'},
      {"a / ends a value", header + "\"G\",\"\",3/4\r\n", "", 3, 'G'},
      {"a / after a point", header + "\"G\",\"\",-.5/2\r\n", "", -0.5f, 'G'},
      {"a / first gives 0", header + "\"G\",\"\",/8\r\n", "", 0, 'G'},
      {"values to single precision", header + "\"G\",\"\",0.1\r\n", "", 0.1f, 'G'},
      {"a blank cell keeps its text and value", header + "\"\",\"kept\",7\r\n", "kept", 7,
       BLANK_FORMAT},
      {"a code is its first character", header + "\"2x\",\"\",7\r\n", "", 7, '2'},
      {"an empty WINDOW item is no titles", "1,1,\"2\",\"\",\"ON\"\r\n\"!\",\"ab\",3\r\n", "ab", 3},
      {"an unquoted empty WINDOW item", "1,1,2,,ON\r\n!,ab,3\r\n", "ab", 3},
      {"a WINDOW item is kept as read", "1,1,\"2\",\"Rx\",\"ON\"\r\n\"!\",\"ab\",3\r\n", "ab", 3,
       LABEL_FORMAT, 'R'},
      {"Ctrl+Z after the last item", header + "\"G\",\"\",5\r\n\x1a\"junk", "", 5, 'G'},
      {"the last line without its end", header + "\"G\",\"\",5", "", 5, 'G'},
  };
  for (const Case& c : cases) {
    for (size_t step : STEPS) {
      SCOPED_TRACE(testing::Message() << c.rule << ", reads of " << step);
      // Without the reset, A01 from the case before could make a load that stored nothing look
      // right.
      resetSheetState();
      EXPECT_EQ(faultOfLoading(c.bytes, step), 0);
      // Each case describes a sheet of one cell with bold mode ON, so these checks are the same
      // for all of them, whatever way the header is written.
      EXPECT_EQ(maxRow, 1);
      EXPECT_EQ(maxCol, 1);
      expectCell(1, 1, c.format, c.text, c.value);
      EXPECT_EQ(titleMode, c.window);
      EXPECT_EQ(boldMode, "ON");
    }
  }
}

TEST_F(DataFileTest, ABlankCellWithATextOrAValueIsSavedWithThem) {
  // The bit pattern 1 is the smallest positive single, about 1.4e-45. A blank cell holding it is
  // not empty, so a check for zero that allowed a tolerance would lose the value.
  const std::string smallest = "\"\",\"\"," + numberItem(std::bit_cast<float>(1u)) + "\r\n";
  for (const std::string& line :
       {std::string("\"\",\"kept\",0\r\n"), std::string("\"\",\"\",7\r\n"), smallest}) {
    const std::string bytes = std::string("1,1,\"2\",\" \",\"ON\"\r\n") + line;
    resetSheetState();
    ASSERT_EQ(faultOfLoading(bytes), 0) << line;
    EXPECT_EQ(dataFileBytes(), bytes) << line;
  }
}

TEST_F(DataFileTest, EmptyUnquotedItemsKeepTheRestInStep) {
  // An empty value item closed by its line end, then an empty code item closed by a comma.
  for (size_t step : STEPS) {
    resetSheetState();
    // A01 is !, a and an empty value, which reads as 0. B01 is an empty code, an empty text and 5.
    // If the line end after the first value were skipped as a blank, B01's items would move up by
    // one and the load would run out of items.
    ASSERT_EQ(faultOfLoading("1,2,2, ,ON\n!,a,\n,,5\n", step), 0) << step;
    expectCell(1, 1, '!', "a", 0.0f);
    expectCell(2, 1, BLANK_FORMAT, "", 5.0f);
  }
}

TEST_F(DataFileTest, AFileCutShortAfterAFullBufferIsFaultSixtyTwo) {
  // Cut at every point just past the reader's first buffer, the file ends inside or between the
  // items of the cells it promises: each cut is fault 62, and the cells before it stay read.
  std::string whole = "50,26,\"2\",\" \",\"ON\"\r\n";
  // Each record is 15 bytes and the header 20, so the whole file is 19520 bytes, longer than the
  // longest cut. The 39 cuts cover more than two records, and so meet each position within one.
  for (int cell = 0; cell < 50 * 26; ++cell) whole += "\"G\",\"x\",12345\r\n";
  for (size_t length = 16384 - 2; length <= 16384 + 36; ++length) {
    resetSheetState();
    EXPECT_EQ(faultOfLoading(std::string_view(whole).substr(0, length)), faultCodes::INPUT_PAST_END)
        << length;
    // A20 is the 495th cell and ends at byte 7445, well before the shortest cut, so it must be
    // there after each of them.
    expectCell(1, 20, 'G', "x", 12345.0f);
  }
}

TEST_F(DataFileTest, SizesAreRoundedTiesToEvenAndSizesBelowOneTakenAsOne) {
  // 1.5 and 2.5 both become 2, the even neighbour. Text that is not a number reads as 0 and is
  // then raised to 1.
  const std::pair<const char*, int> cases[] = {{"1.5", 2}, {"2.5", 2}, {"3.49", 3},
                                               {"0", 1},   {"-4", 1},  {"x", 1}};
  for (const auto& [size, expected] : cases) {
    resetSheetState();
    std::string cell = "\"G\",\"\",1\r\n";
    std::string bytes = std::string(size) + ",1,\"2\",\" \",\"ON\"\r\n";
    // The file holds exactly as many cells as the expected size needs. If 2.5 were taken as 3, the
    // load would miss a third cell and give fault 62.
    for (int i = 0; i < expected; ++i) bytes += cell;
    EXPECT_EQ(faultOfLoading(bytes), 0) << size;
    EXPECT_EQ(maxRow, expected) << size;
  }
}

TEST_F(DataFileTest, AFileThatEndsEarlyKeepsWhatWasRead) {
  cellAt(2, 1) = Cell{8.0f, "", 'G'};
  curRow = 4;
  EXPECT_EQ(faultOfLoading(""), faultCodes::INPUT_PAST_END);
  EXPECT_EQ(maxRow, 50);
  // The rows are stored, within the grid, before the columns are missed.
  EXPECT_EQ(faultOfLoading("7\r\n"), faultCodes::INPUT_PAST_END);
  EXPECT_EQ(maxRow, 7);
  EXPECT_EQ(visRows, 7);
  // The sheet was left at 7 rows by the load before, so finding 50 afterwards shows that 70 was
  // cut to the grid and stored, not ignored.
  EXPECT_EQ(faultOfLoading("70\r\n"), faultCodes::INPUT_PAST_END);
  EXPECT_EQ(maxRow, 50);

  // The second cell has its code and then only blanks and a line end, so the file ends while its
  // text is being looked for.
  EXPECT_EQ(faultOfLoading("1,2,\"I\",\"R\",\"OFF\"\r\n\"G\",\"\",7\r\n\"G\"  \r\n"),
            faultCodes::INPUT_PAST_END);
  EXPECT_EQ(maxCol, 2);
  EXPECT_EQ(lastColLetter, 'B');
  EXPECT_EQ(globalFormat, 'I');
  EXPECT_EQ(titleMode, 'R');
  EXPECT_EQ(boldMode, "OFF");
  expectCell(1, 1, 'G', "", 7.0f);
  EXPECT_EQ(cellAt(2, 1).format, 'G');  // read before the end
  EXPECT_EQ(cellAt(2, 1).value, 8.0f);  // not reached
  EXPECT_EQ(curRow, 4);                 // the cursor is not reset

  // A Ctrl+Z inside the cells ends the file there.
  EXPECT_EQ(faultOfLoading("1,1,\"2\",\" \",\"ON\"\r\n\"G\",\x1a\"\",7\r\n"),
            faultCodes::INPUT_PAST_END);
}

TEST_F(DataFileTest, EachFaultOfLoadNamesItsLine) {
  const std::string header = "1,1,\"2\",\" \",\"ON\"\r\n";
  // 32768 and -32769 lie just outside the 16-bit range. They fault although 70 is cut and -4 is
  // raised to 1, so the range is checked first. Both files also stop right after their sizes, yet
  // the fault is the overflow, because a size is checked before the next items are read.
  const struct {
    std::string bytes;
    int16_t code;
    int16_t line;
  } cases[] = {
      {"", faultCodes::INPUT_PAST_END, faultLines::LOAD_PAST_END},
      {"1,1,\"2\"", faultCodes::INPUT_PAST_END, faultLines::LOAD_PAST_END},
      {header + "\"G\",\"\",", faultCodes::INPUT_PAST_END, faultLines::LOAD_PAST_END},
      {"32768,1", faultCodes::OVERFLOW, faultLines::LOAD_SIZE_OVERFLOW},
      {"1,-32769", faultCodes::OVERFLOW, faultLines::LOAD_SIZE_OVERFLOW},
      {header + "\"G\",\"\",4e38", faultCodes::OVERFLOW, faultLines::LOAD_VALUE_OVERFLOW},
  };
  for (const auto& c : cases) {
    for (size_t step : STEPS) {
      resetSheetState();
      try {
        if (step == 0) {
          loadSheetFromBytes(c.bytes);
        } else {
          TrickleInput input(c.bytes, step);
          readDataFile(input);
        }
        ADD_FAILURE() << "no fault: " << c.bytes;
      } catch (const RunFault& fault) {
        EXPECT_EQ(fault.faultCode, c.code) << c.bytes << ", reads of " << step;
        EXPECT_EQ(fault.faultLine, c.line) << c.bytes << ", reads of " << step;
      }
    }
  }
}

TEST_F(DataFileTest, OverflowsAreFaultSix) {
  EXPECT_EQ(faultOfLoading("99999,1,\"2\",\" \",\"ON\"\r\n"), faultCodes::OVERFLOW);
  EXPECT_EQ(maxRow, 50);
  // The rows read before the fault are kept.
  EXPECT_EQ(faultOfLoading("2,-40000,\"2\",\" \",\"ON\"\r\n"), faultCodes::OVERFLOW);
  EXPECT_EQ(maxRow, 2);
  EXPECT_EQ(visRows, 2);
  EXPECT_EQ(maxCol, 26);

  EXPECT_EQ(faultOfLoading("1,2,\"2\",\" \",\"ON\"\r\n\"G\",\"\",1\r\n\"G\",\"\",1e39\r\n"),
            faultCodes::OVERFLOW);
  expectCell(1, 1, 'G', "", 1.0f);
  // 1e39 is beyond single precision. The fault must come before the store, or the cell would be
  // left holding infinity.
  EXPECT_TRUE(std::isfinite(cellAt(2, 1).value));
  // D is accepted as an exponent letter, and 400 is beyond even double precision. If the number
  // ended at the D, this would load as -1 without a fault.
  EXPECT_EQ(faultOfLoading("1,1,\"2\",\" \",\"ON\"\r\n\"G\",\"\",-1D400\r\n"),
            faultCodes::OVERFLOW);
  EXPECT_TRUE(std::isfinite(cellAt(1, 1).value));
}

TEST_F(DataFileTest, LargerSizesAreCutAndTheRestOfTheFileIgnored) {
  std::string bytes = "60,1,\"2\",\" \",\"ON\"\r\n";
  for (int row = 1; row <= 60; ++row) bytes += "\"G\",\"\"," + std::to_string(row) + "\r\n";
  EXPECT_EQ(faultOfLoading(bytes), 0);
  EXPECT_EQ(maxRow, 50);
  // Ten rows are cut, but the user is warned once for the file and not once for each row.
  EXPECT_EQ(fake.beeps(), 1);
  EXPECT_EQ(fake.row(1).substr(0, 32), "MAXIMUM MATRIX SIZE IS 50 BY 1  ");
  EXPECT_EQ(cellAt(1, 50).value, 50.0f);
}

TEST_F(DataFileTest, ItemsPastTheLimitAreCutAndLaterItemsStayInStep) {
  // Quoted and unquoted, an item keeps MAX_ITEM characters; the rest up to its end is dropped
  // and the value after it is still read as the value.
  for (size_t length : {MAX_ITEM - 1, MAX_ITEM, MAX_ITEM + 1, MAX_ITEM + 20000}) {
    std::string text(length, 'x');
    // A different first character shows which end was kept: a reader that kept the last MAX_ITEM
    // characters would lose the a.
    text.front() = 'a';
    std::string bytes =
        "1,2,\"2\",\" \",\"ON\"\r\n\"!\",\"" + text + "\",3\r\n\"!\"," + text + ",4\r\n";
    resetSheetState();
    EXPECT_EQ(faultOfLoading(bytes), 0) << length;
    // For the length below the limit substr returns the whole text, so the same line gives the
    // expected text for each length.
    std::string kept = text.substr(0, MAX_ITEM);
    expectCell(1, 1, '!', kept, 3.0f);
    expectCell(2, 1, '!', kept, 4.0f);
  }

  // A value item is cut the same way: leading zeros past the limit leave only zeros.
  std::string longValue = std::string(MAX_ITEM + 43, '0') + "1.5";
  EXPECT_EQ(faultOfLoading("1,2,\"2\",\" \",\"ON\"\r\n\"G\",\"\"," + longValue +
                           "\r\n\"G\",\"\",2.5\r\n"),
            0);
  expectCell(1, 1, 'G', "", 0.0f);
  expectCell(2, 1, 'G', "", 2.5f);
  // Within the limit the same digits are the number.
  EXPECT_EQ(faultOfLoading("1,1,\"2\",\" \",\"ON\"\r\n\"G\",\"\"," +
                           std::string(MAX_ITEM - 3, '0') + "1.5\r\n"),
            0);
  expectCell(1, 1, 'G', "", 1.5f);
}

TEST_F(DataFileTest, CellsOutsideTheLoadedSizeKeepTheirContents) {
  // F01 lies one column past the loaded five, and A11 one row past the loaded ten.
  cellAt(6, 1) = Cell{3.0f, "", 'G'};
  cellAt(1, 11) = Cell{0.0f, "kept", LABEL_FORMAT};
  std::string bytes = "10,5,\"2\",\" \",\"ON\"\r\n";
  for (int i = 0; i < 50; ++i) bytes += "\"\",\"\",0\r\n";
  EXPECT_EQ(faultOfLoading(bytes), 0);
  expectCell(6, 1, 'G', "", 3.0f);
  expectCell(1, 11, '!', "kept", 0.0f);
}

TEST_F(DataFileTest, ItemsReadTheSameWhereverTheReadsEnd) {
  // This puts the pairs and runs that a read can split into one file: a doubled quote, blanks and
  // a tab after a closing quote, an extra CR before a CR LF, and a line ended by LF alone.
  const std::string tricky =
      "3,1,\"2\",\" \",\"ON\"\r\n\"!\",\"a\"\"b\",0\r\n\"G\" \t, x1 ,12.5  \r\r\n"
      "\"G\",\"\",-.25\n";
  for (const std::string& bytes : {EXAMPLE, tricky}) {
    resetSheetState();
    ASSERT_EQ(faultOfLoading(bytes), 0);
    std::string expected = dataFileBytes();
    for (size_t step : {1, 2, 3, 5, 7}) {
      resetSheetState();
      TrickleInput input(bytes, step);
      readDataFile(input);
      EXPECT_EQ(dataFileBytes(), expected) << step;
    }
    // Through the reader's own buffer: blanks before the first item move every item across
    // the end of its first read.
    for (size_t blanks = 16384 - 140; blanks <= 16384 + 2; ++blanks) {
      resetSheetState();
      ASSERT_EQ(faultOfLoading(std::string(blanks, ' ') + bytes), 0) << blanks;
      EXPECT_EQ(dataFileBytes(), expected) << blanks;
    }
  }
  // The sheet still holds the last load of the second file. An unquoted text loses the blanks
  // before it but keeps the one after it, hence "x1 ".
  EXPECT_EQ(cellAt(1, 1).text, "a\"b");
  EXPECT_EQ(cellAt(1, 2).text, "x1 ");
  EXPECT_EQ(cellAt(1, 2).value, 12.5f);
}

TEST(DataFileBytes, CtrlZEndsTheBytesReadOneAtATimeOrInBlocks) {
  // The literal is split because c and d are hex digits and would be taken into the escape. The
  // length 5 counts a, b, the Ctrl+Z, c and d.
  BytesInput byBytes(
      std::string_view("ab\x1a"
                       "cd",
                       5));
  EXPECT_EQ(byBytes.readByte(), 'a');
  EXPECT_EQ(byBytes.readByte(), 'b');
  EXPECT_EQ(byBytes.readByte(), std::nullopt);
  EXPECT_EQ(byBytes.readByte(), std::nullopt);  // and stays ended
  BytesInput inBlocks(
      std::string_view("ab\x1a"
                       "cd",
                       5));
  char block[8] = {};
  // The block has room for all five bytes, yet only the two before the Ctrl+Z are delivered, and
  // the next call reports the end.
  EXPECT_EQ(inBlocks.readBytes(block, sizeof block), 2u);
  EXPECT_EQ(std::string(block, 2), "ab");
  EXPECT_EQ(inBlocks.readBytes(block, sizeof block), 0u);
}

TEST_F(DataFileTest, BrokenBytesNeverLeaveTheGrid) {
  std::string every;
  for (int i = 0; i < 256; ++i) every.push_back(static_cast<char>(i));
  const std::string inputs[] = {
      every,
      std::string(10000, '"'),
      std::string(10000, ','),
      "50,26," + std::string(5000, '\r'),
      "32767,32767,\"\",\"\",\"\"\r\n" + std::string(40000, '\n'),
      "\"",
      "1,1,\"",
  };
  for (const std::string& input : inputs) {
    resetSheetState();
    // The fault number is dropped on purpose. Whether these inputs fault is not the point here;
    // the sizes must stay within the grid either way.
    faultOfLoading(input);
    EXPECT_GE(maxRow, 1);
    EXPECT_LE(maxRow, GRID_ROWS);
    EXPECT_GE(maxCol, 1);
    EXPECT_LE(maxCol, GRID_COLS);
    // The visible rows must follow the row count, up to VIEW_ROWS, even when the load was broken
    // off.
    EXPECT_EQ(visRows, maxRow < VIEW_ROWS ? maxRow : VIEW_ROWS);
  }
}

}  // namespace
}  // namespace tabulon
