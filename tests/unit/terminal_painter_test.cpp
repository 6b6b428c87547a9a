// The painter against the model terminal: random page changes on five terminfo entries, and the
// cases a terminal session rarely reaches (the status line after a full paint, gaps crossed in a
// colour, repeats followed by moves, the bottom-right cell), on the page's size and a larger one.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/cp437.h"
#include "tests/support/model_terminal.h"
#include "tests/support/painter_oracle.h"

namespace tabulon {
namespace {

struct TerminalType {
  const char* type;
  bool utf8;
  bool colour = true;
};
// The five entries, and two without colours: a terminal that has none (with padding in its
// strings and no column or row moves) and NO_COLOR on one that has them.
const TerminalType TYPES[] = {{"tmux-256color", true},
                              {"xterm-256color", true},
                              {"screen", true},
                              {"linux", true},
                              {"ansi", false},
                              {"vt100", false},
                              {"xterm-256color", true, false}};

class PainterOnTerminal : public testing::TestWithParam<TerminalType> {};

TEST_P(PainterOnTerminal, RandomChangesReachTheTerminal) {
  constexpr int STEPS = 10000;
  PainterOracle oracle(GetParam().type, GetParam().utf8, GetParam().colour);
  std::mt19937 random(17);
  std::vector<uint8_t> stream(STEPS * 24);
  for (uint8_t& byte : stream) byte = static_cast<uint8_t>(random());
  ChangeBytes bytes{stream.data(), stream.size()};
  for (int step = 0; step < STEPS; ++step) {
    oracle.change(bytes);
    std::string difference = oracle.paintAndCompare();
    ASSERT_EQ(difference, "") << "step " << step << " on " << oracle.terminal().rows() << "x"
                              << oracle.terminal().columns() << ", bytes "
                              << readableBytes(oracle.lastBytes());
  }
}

struct Write {
  int row, column, attribute;
  std::string text;
};

// Two paints: the page after the first writes, then after the second, with the cursor placed.
struct Fixture {
  const char* what;
  std::vector<Write> first, second;
  int cursorRow, cursorColumn;
};

const std::string STATUS_LINE =
    "[/]=Menu                  Tabulon - Spread sheet                 Caps Off Cursor ";

const Fixture FIXTURES[] = {
    {"the status line changes after a full paint",
     {{25, 1, attributes::STATUS, STATUS_LINE}},
     {{25, 64, attributes::STATUS, "Caps On "}, {25, 73, attributes::STATUS, "Numbers"}},
     1,
     1},
    {"a gap crossed in a coloured attribute",
     {{5, 10, 0x1E, "X    X    X"}},
     {{5, 10, 0x1E, "Y"}, {5, 15, 0x1E, "Y"}, {5, 20, 0x1E, "Y"}},
     5,
     21},
    {"a gap of blanks in a colour crossed in another",
     {{6, 10, 0x1E, "X"}, {6, 11, 0x17, "  "}, {6, 13, 0x1E, "X"}},
     {{6, 10, 0x1E, "Y"}, {6, 13, 0x1E, "Y"}},
     1,
     1},
    {"a repeat followed by a move",
     {},
     {{3, 5, 0x1E, std::string(30, '=')}, {3, 60, attributes::NORMAL, "x"}, {8, 2, 0x70, "y"}},
     10,
     10},
    {"a repeat up to the last column followed by a move",
     {},
     {{4, 61, attributes::NORMAL, std::string(20, 'A')}, {5, 1, attributes::NORMAL, "b"}},
     4,
     75},
    {"a repeat of blanks on black in different attributes",
     {{7, 1, 0x1F, std::string(80, 'Q')}},
     {{7, 1, 0x07, "   "}, {7, 4, 0x00, "   "}, {7, 7, 0x0F, "      "}},
     7,
     1},
    {"a repeat over cells that already show its character, up to one in another colour",
     {{10, 1, 0x07, "x-x-x-x-x-"}, {10, 11, 0x1E, "x"}, {10, 12, 0x07, "-x-x-x-x-xx"}},
     {{10, 1, 0x07, "xxxxxxxxxx"}, {10, 12, 0x07, "xxxxxxxxxx"}},
     10,
     40},
    {"the bottom-right cell, then the cursor on it",
     {{25, 1, attributes::STATUS, STATUS_LINE}},
     {{25, 80, attributes::STATUS, "!"}, {25, 79, 0x70, "?"}},
     25,
     80},
    {"the whole last row in one repeat", {}, {{25, 1, 0x47, std::string(80, '-')}}, 25, 1},
};

TEST_P(PainterOnTerminal, CasesBeyondTheTerminalTests) {
  for (const auto& [rows, columns] : {std::pair{25, 80}, std::pair{30, 100}}) {
    for (const Fixture& fixture : FIXTURES) {
      PainterOracle oracle(GetParam().type, GetParam().utf8, GetParam().colour, rows, columns);
      for (const Write& write : fixture.first) {
        oracle.write(write.row, write.column, write.attribute, write.text);
      }
      oracle.page().placeCursor(1, 1);
      ASSERT_EQ(oracle.paintAndCompare(), "") << fixture.what << ", first paint";
      for (const Write& write : fixture.second) {
        oracle.write(write.row, write.column, write.attribute, write.text);
      }
      oracle.page().placeCursor(fixture.cursorRow, fixture.cursorColumn);
      EXPECT_EQ(oracle.paintAndCompare(), "") << fixture.what << " on " << rows << "x" << columns
                                              << ", bytes " << readableBytes(oracle.lastBytes());
      // Nothing changed: nothing to write but perhaps a move.
      oracle.painter().markAllChanged();
      EXPECT_EQ(oracle.paintAndCompare(), "") << fixture.what << ", painted again";
    }
  }
}

// The request to enlarge a small terminal, then the page once the terminal is large again; and
// lines over a painted page, after which the page is painted whole again.
TEST_P(PainterOnTerminal, LinesOnASmallTerminalThenThePage) {
  PainterOracle oracle(GetParam().type, GetParam().utf8, GetParam().colour, 10, 40);
  oracle.write(3, 1, attributes::STATUS, "status");
  ASSERT_EQ(oracle.paintLinesAndCompare({"The terminal is too small:", "make it 80 x 25."}), "");
  ASSERT_EQ(oracle.paintLinesAndCompare({"x"}), "") << "painted twice";
  oracle.resize(25, 80);
  EXPECT_EQ(oracle.paintAndCompare(), "") << readableBytes(oracle.lastBytes());

  ASSERT_EQ(oracle.paintLinesAndCompare({"Stopped"}), "");
  EXPECT_EQ(oracle.paintAndCompare(), "") << "after lines, " << readableBytes(oracle.lastBytes());
}

INSTANTIATE_TEST_SUITE_P(TerminfoEntries, PainterOnTerminal, testing::ValuesIn(TYPES),
                         [](const testing::TestParamInfo<TerminalType>& info) {
                           std::string name = info.param.type;
                           if (!info.param.colour) name += "_no_colour";
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Small changes in few bytes: a long run of blanks is erased, a short one written, and a page
// painted again with nothing changed sends no more than the cursor's move.
TEST(PainterBytes, SmallChangesTakeFewBytes) {
  struct Case {
    const char* type;
    int column, length;  // blanks over a row of letters on row 7; length 0 changes nothing
    std::size_t mostBytes;
  };
  const Case cases[] = {
      {"linux", 1, 40, 11},          // CR, erase 40, move past them
      {"xterm-256color", 1, 40, 7},  // CR, a blank and its repeat
      {"linux", 10, 2, 7},           // a move and the two blanks
      {"xterm-256color", 10, 2, 7}, {"linux", 1, 0, 0}, {"xterm-256color", 1, 0, 0},
  };
  for (const Case& c : cases) {
    PainterOracle oracle(c.type, true, true, 25, 80);
    oracle.write(7, 1, 0x07, std::string(80, 'Q'));
    oracle.page().placeCursor(7, 50);
    ASSERT_EQ(oracle.paintAndCompare(), "");
    if (c.length > 0)
      oracle.write(7, c.column, 0x07, std::string(c.length, ' '));
    else
      oracle.painter().markAllChanged();
    ASSERT_EQ(oracle.paintAndCompare(), "");
    EXPECT_LE(oracle.lastBytes().size(), c.mostBytes)
        << c.type << " " << c.column << "+" << c.length << ": "
        << readableBytes(oracle.lastBytes());
  }
}

// The bytes of a repaint after a first paint, exactly: the shortest of the moves the entry
// offers (the absolute one where two are as short), one SGR per change of look where every
// piece is an SGR, gaps crossed by writing them, repeats and erases only where they are
// shorter, and the wrap at the margin used for a move. Each case is checked on the model too.
TEST(PainterBytes, RepaintsAreTheShortestBytes) {
  struct Case {
    const char* what;
    const char* type;
    bool utf8, colour;
    int rows, columns;
    std::vector<Write> first;
    int firstRow, firstColumn;
    std::vector<Write> second;
    int cursorRow, cursorColumn;
    std::string bytes;  // as readableBytes shows them
  };
  const std::string Q80(80, 'Q');
  const std::vector<Write> ROW_7 = {{7, 1, 0x07, Q80}};
  const std::vector<Write> ROWS_7_TO_11 = {{7, 1, 0x07, Q80},  {8, 1, 0x07, Q80},
                                           {9, 1, 0x07, Q80},  {10, 1, 0x07, Q80},
                                           {11, 1, 0x07, Q80}, {5, 1, 0x07, Q80}};
  const std::vector<Write> A = {{3, 1, 0x07, "A"}};
  auto z = [](int row, int column, int attribute = 0x07) {
    return std::vector<Write>{{row, column, attribute, "Z"}};
  };
  const std::vector<Case> cases = {
      // Moves from 7,50 to a Z in the normal look, the cursor left just after it.
      {"two left", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(7, 48), 7, 49, "\\E[2DZ"},
      {"to column 10: as short as the relative move", "xterm-256color", true, true, 25, 80, ROW_7,
       7, 50, z(7, 10), 7, 11, "\\E[10GZ"},
      {"to column 2: as short as CR and one right", "xterm-256color", true, true, 25, 80, ROW_7, 7,
       50, z(7, 2), 7, 3, "\\E[2GZ"},
      {"to column 1", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(7, 1), 7, 2, "\\x0DZ"},
      {"one down", "xterm-256color", true, true, 25, 80, ROWS_7_TO_11, 7, 50, z(8, 50), 8, 51,
       "\\E[BZ"},
      {"to the next row's start", "xterm-256color", true, true, 25, 80, ROWS_7_TO_11, 7, 50,
       z(8, 1), 8, 2, "\\x0D\\x0AZ"},
      {"three rows down to the start", "xterm-256color", true, true, 25, 80, ROWS_7_TO_11, 7, 50,
       z(10, 1), 10, 2, "\\x0D\\x0A\\x0A\\x0AZ"},
      {"four rows down to the start", "xterm-256color", true, true, 25, 80, ROWS_7_TO_11, 7, 50,
       z(11, 1), 11, 2, "\\E[11HZ"},
      {"three rows down to column 2", "xterm-256color", true, true, 25, 80, ROWS_7_TO_11, 7, 50,
       z(10, 2), 10, 3, "\\E[10;2HZ"},
      {"two up", "xterm-256color", true, true, 25, 80, ROWS_7_TO_11, 7, 50, z(5, 50), 5, 51,
       "\\E[5dZ"},
      {"far down and left", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(20, 3), 20, 4,
       "\\E[20;3HZ"},
      {"home", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(1, 1), 1, 2, "\\E[HZ"},
      {"the first row", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(1, 6), 1, 7,
       "\\E[1;6HZ"},
      {"the first column", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(12, 1), 12, 2,
       "\\E[12HZ"},
      {"the cursor comes back after the write", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50,
       z(7, 40), 7, 50, "\\E[40GZ\\E[9C"},
      // Gaps on the row crossed by writing what they show, up to the move's length.
      {"a gap of two written", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(7, 52), 7, 53,
       "QQZ"},
      {"a gap of four written", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(7, 54), 7, 55,
       "QQQQZ"},
      {"a gap of five moved over", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50, z(7, 55), 7,
       56, "\\E[5CZ"},
      {"a gap written before a change of look", "xterm-256color", true, true, 25, 80, ROW_7, 7, 50,
       z(7, 52, 0x1E), 7, 53, "QQ\\E[93;44mZ"},
      {"a gap in another look moved over",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {{7, 1, 0x07, Q80}, {7, 51, 0x1E, "QQ"}},
       7,
       50,
       z(7, 53),
       7,
       54,
       "\\E[3CZ"},
      {"a gap of blanks on black written in the look in force",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {{7, 1, 0x07, Q80}, {7, 51, 0x00, "  "}},
       7,
       50,
       z(7, 53),
       7,
       54,
       "Q  Z"},
      {"blanks on black not written in a coloured look",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {{7, 1, 0x1E, Q80}, {7, 51, 0x00, "  "}},
       7,
       50,
       z(7, 53, 0x1E),
       7,
       54,
       "\\E[3CZ"},
      {"a gap of blanks on a terminal without bce",
       "screen",
       true,
       true,
       25,
       80,
       A,
       3,
       2,
       {{3, 5, 0x07, "B"}},
       3,
       2,
       "   B\\E[2G"},
      // Changes of look.
      {"colours added",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {},
       3,
       1,
       z(3, 1, 0x1E),
       3,
       2,
       "\\E[93;44mZ"},
      {"colours changed back",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {{3, 1, 0x1E, "A"}},
       3,
       2,
       {{3, 2, 0x07, "B"}},
       3,
       3,
       "\\E[37;40mB"},
      {"invisible added",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {},
       3,
       1,
       z(3, 1, 0x00),
       3,
       2,
       "\\E[8mZ"},
      {"invisible taken away: a reset",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {{3, 1, 0x00, "A"}},
       3,
       2,
       {{3, 2, 0x07, "B"}},
       3,
       3,
       "\\E[0;37;40mB"},
      {"bold added on eight colours",
       "linux",
       true,
       true,
       25,
       80,
       {},
       3,
       1,
       z(3, 1, 0x0F),
       3,
       2,
       "\\E[1mZ"},
      {"bold taken away",
       "linux",
       true,
       true,
       25,
       80,
       {{3, 1, 0x0F, "A"}},
       3,
       2,
       {{3, 2, 0x07, "B"}},
       3,
       3,
       "\\E[0;37;40mB"},
      {"dim for dark grey", "linux", true, true, 25, 80, {}, 3, 1, z(3, 1, 0x08), 3, 2, "\\E[2mZ"},
      {"pieces one by one where the reset is no plain SGR",
       "ansi",
       false,
       true,
       25,
       80,
       {},
       3,
       1,
       z(3, 1, 0x1E),
       3,
       2,
       "\\E[1m\\E[33m\\E[44mZ"},
      {"the reset and the pieces",
       "ansi",
       false,
       true,
       25,
       80,
       {},
       3,
       1,
       {{3, 1, 0x1E, "A"}, {3, 2, 0x07, "B"}},
       3,
       3,
       "\\E[1m\\E[33m\\E[44mA\\E[0;10m\\E[37m\\E[40mB"},
      {"reverse without colours",
       "xterm-256color",
       true,
       false,
       25,
       80,
       {},
       3,
       1,
       z(3, 1, 0x70),
       3,
       2,
       "\\E[7mZ"},
      {"reverse taken away",
       "xterm-256color",
       true,
       false,
       25,
       80,
       {{3, 1, 0x70, "A"}},
       3,
       2,
       {{3, 2, 0x07, "B"}},
       3,
       3,
       "\\E[0mB"},
      {"bold without colours",
       "vt100",
       false,
       true,
       25,
       80,
       {},
       3,
       1,
       z(3, 1, 0x0F),
       3,
       2,
       "\\E[1mZ"},
      {"reverse taken away on a terminal without colours",
       "vt100",
       false,
       true,
       25,
       80,
       {{3, 1, 0x70, "A"}},
       3,
       2,
       {{3, 2, 0x07, "B"}},
       3,
       3,
       "\\E[0mB"},
      // Repeats and erases where they are shorter.
      {"five alike written",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {},
       3,
       1,
       {{3, 1, 0x07, "AAAAA"}},
       3,
       6,
       "AAAAA"},
      {"six alike repeated",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {},
       3,
       1,
       {{3, 1, 0x07, "AAAAAA"}},
       3,
       7,
       "A\\E[5b"},
      {"a repeat of two digits",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {},
       3,
       1,
       {{3, 1, 0x07, std::string(12, 'A')}},
       3,
       13,
       "A\\E[11b"},
      {"eight blanks written",
       "linux",
       true,
       true,
       25,
       80,
       ROW_7,
       7,
       50,
       {{7, 10, 0x07, std::string(8, ' ')}},
       7,
       50,
       "\\E[10G        \\E[50G"},
      {"nine blanks erased",
       "linux",
       true,
       true,
       25,
       80,
       ROW_7,
       7,
       50,
       {{7, 10, 0x07, std::string(9, ' ')}},
       7,
       50,
       "\\E[10G\\E[9X\\E[50G"},
      {"ten blanks erased",
       "linux",
       true,
       true,
       25,
       80,
       ROW_7,
       7,
       50,
       {{7, 10, 0x07, std::string(10, ' ')}},
       7,
       50,
       "\\E[10G\\E[10X\\E[50G"},
      {"blanks erased from a coloured look",
       "linux",
       true,
       true,
       25,
       80,
       {{7, 1, 0x1E, Q80}},
       7,
       50,
       {{7, 10, 0x07, std::string(9, ' ')}},
       7,
       50,
       "\\E[10G\\E[0;37;40m\\E[9X\\E[50G"},
      {"three blanks to the line's end written",
       "xterm-256color",
       true,
       true,
       25,
       80,
       ROW_7,
       7,
       50,
       {{7, 78, 0x07, "   "}},
       7,
       50,
       "\\E[78G   \\x0D\\E[50G"},
      {"four blanks to the line's end erased",
       "xterm-256color",
       true,
       true,
       25,
       80,
       ROW_7,
       7,
       50,
       {{7, 77, 0x07, "    "}},
       7,
       50,
       "\\E[77G\\E[K\\E[50G"},
      {"four blanks to the line's end erased on linux",
       "linux",
       true,
       true,
       25,
       80,
       ROW_7,
       7,
       50,
       {{7, 77, 0x07, "    "}},
       7,
       50,
       "\\E[77G\\E[K\\E[50G"},
      {"blanks short of the end repeated",
       "xterm-256color",
       true,
       true,
       25,
       80,
       ROW_7,
       7,
       50,
       {{7, 60, 0x07, std::string(20, ' ')}},
       7,
       50,
       "\\E[60G \\E[19b\\E[50G"},
      {"five blanks written",
       "xterm-256color",
       true,
       true,
       25,
       80,
       ROW_7,
       7,
       50,
       {{7, 60, 0x07, std::string(5, ' ')}},
       7,
       50,
       "\\E[60G     \\E[50G"},
      // The right margin and the bottom-right corner.
      {"the wrap moves to the next row",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {},
       1,
       1,
       {{3, 80, 0x07, "A"}, {4, 1, 0x07, "B"}},
       4,
       2,
       "\\E[3;80HAB"},
      {"the wrap without xenl",
       "ansi",
       false,
       true,
       25,
       80,
       {},
       1,
       1,
       {{3, 80, 0x07, "A"}, {4, 1, 0x07, "B"}},
       4,
       2,
       "\\E[3;80HAB"},
      {"no wrap on a wider terminal",
       "xterm-256color",
       true,
       true,
       30,
       100,
       {},
       1,
       1,
       {{3, 80, 0x07, "A"}, {4, 1, 0x07, "B"}},
       4,
       2,
       "\\E[3;80HA\\x0D\\x0AB"},
      {"the corner that scrolls is left alone",
       "ansi",
       false,
       true,
       25,
       80,
       {},
       1,
       1,
       {{25, 80, 0x07, "A"}},
       1,
       1,
       ""},
      {"the page's corner on a larger terminal",
       "ansi",
       false,
       false,
       30,
       100,
       {{25, 78, 0x07, "ABC"}},
       1,
       1,
       {{25, 80, 0x07, " "}},
       1,
       1,
       "\\E[25;80H \\E[H"},
      // The cell under the cursor in its exact look, and the rows the terminal shows.
      {"the cursor's blank in its own look",
       "xterm-256color",
       true,
       true,
       25,
       80,
       {},
       1,
       1,
       {{5, 5, 0x00, " "}},
       5,
       5,
       "\\E[5;5H\\E[8m \\E[D"},
      {"the status line left out on 24 rows",
       "xterm-256color",
       true,
       true,
       24,
       80,
       {{25, 1, 0x1E, "status"}},
       25,
       3,
       {{25, 1, 0x1E, "X"}},
       25,
       1,
       "\\x0D"},
  };
  for (const Case& c : cases) {
    PainterOracle oracle(c.type, c.utf8, c.colour, c.rows, c.columns);
    for (const Write& write : c.first) {
      oracle.write(write.row, write.column, write.attribute, write.text);
    }
    oracle.page().placeCursor(c.firstRow, c.firstColumn);
    ASSERT_EQ(oracle.paintAndCompare(), "") << c.what << ", first paint";
    for (const Write& write : c.second) {
      oracle.write(write.row, write.column, write.attribute, write.text);
    }
    oracle.page().placeCursor(c.cursorRow, c.cursorColumn);
    EXPECT_EQ(oracle.paintAndCompare(), "") << c.what;
    EXPECT_EQ(readableBytes(oracle.lastBytes()), c.bytes) << c.what << " on " << c.type;
  }
}

// A full paint of a blank page: where the clear fills with black, the clear alone; elsewhere
// every cell written after it.
TEST(PainterBytes, FullPaintOfABlankPage) {
  struct Case {
    const char* type;
    bool utf8, colour;
    std::string bytes;  // empty: only the size is checked
    std::size_t size;
  };
  const Case cases[] = {
      {"xterm-256color", true, true, "\\E(B\\E[m\\E[37;40m\\E[H\\E[2J", 21},
      {"linux", true, true, "\\E[m\\x0F\\E[37;40m\\E[H\\E[J", 18},
      {"ansi", false, false, "\\E[0;10m\\E[H\\E[J", 13},
      {"vt100", false, true, "\\E[m\\x0F\\E[H\\E[J", 10},
      // Reset, clear and the normal look, 2000 blanks in rows that wrap into each other, home.
      {"screen", true, true, "", 18 + 2000 + 3},
  };
  for (const Case& c : cases) {
    PainterOracle oracle(c.type, c.utf8, c.colour);
    ASSERT_EQ(oracle.paintAndCompare(), "") << c.type;
    if (!c.bytes.empty()) {
      EXPECT_EQ(readableBytes(oracle.lastBytes()), c.bytes) << c.type;
    }
    EXPECT_EQ(oracle.lastBytes().size(), c.size) << c.type;
  }
}

// Glyphs at the bounds of each UTF-8 length go out whole, in the shortest form; the two controls
// at the first bound only as bytes, since no terminal shows them.
TEST(PainterBytes, GlyphsAtTheBoundsOfUtf8) {
  struct Case {
    char32_t glyph;
    std::string bytes;
    bool shown;
  };
  const Case cases[] = {
      {U'~', "~", true},
      {0x7F, "\\x7F", false},
      {0x80, "\\xC2\\x80", false},
      {0xA0, "\\xC2\\xA0", true},
      {0x7FF, "\\xDF\\xBF", true},
      {0x800, "\\xE0\\xA0\\x80", true},
      {0x2302, "\\xE2\\x8C\\x82", true},
      {0xFFFD, "\\xEF\\xBF\\xBD", true},
  };
  for (const Case& c : cases) {
    PainterOracle oracle("xterm-256color", true);
    wchar_t glyphs[256];
    for (int byte = 0; byte < 256; ++byte) {
      glyphs[byte] = static_cast<wchar_t>(cp437ToUnicode(static_cast<unsigned char>(byte)));
    }
    glyphs['G'] = static_cast<wchar_t>(c.glyph);
    oracle.useGlyphs(glyphs);
    oracle.write(1, 1, attributes::NORMAL, "G");
    std::string bytes;
    if (c.shown) {
      EXPECT_EQ(oracle.paintAndCompare(), "") << static_cast<unsigned long>(c.glyph);
      bytes = oracle.lastBytes();
    } else {
      bytes = oracle.painter().paint(oracle.page());
    }
    // The clear in the normal look, then the glyph where the clear left the cursor.
    EXPECT_EQ(readableBytes(bytes), "\\E(B\\E[m\\E[37;40m\\E[H\\E[2J" + c.bytes)
        << static_cast<unsigned long>(c.glyph);
  }
}

// PC attributes to the terminal's looks, which the oracle takes as given: black stays black on a
// coloured background, black on black becomes invisible grey, and eight colours make the bright
// half bold and dark grey dim.
TEST(TerminalColourLooks, PcAttributesOnSixteenAndEightColours) {
  struct Case {
    const char* type;
    int attribute;
    TerminalLook look;
  };
  const Case cases[] = {
      {"xterm-256color", 0x10, {false, false, false, false, 0, 4}},
      {"xterm-256color", 0x70, {false, false, false, false, 0, 7}},
      {"xterm-256color", 0x00, {false, false, false, true, 7, 0}},
      {"xterm-256color", 0x1E, {false, false, false, false, 11, 4}},
      {"linux", 0x10, {false, false, false, false, 0, 4}},
      {"linux", 0x0E, {true, false, false, false, 3, 0}},
      {"linux", 0x08, {false, false, true, false, 7, 0}},
  };
  for (const Case& c : cases) {
    PainterOracle loaded(c.type, true, true, 25, 80);  // loads the terminfo entry
    TerminalColours colours;
    colours.start();
    EXPECT_EQ(colours.terminalLook(c.attribute), c.look) << c.type << " " << c.attribute;
  }
}

// The model itself, where a wrong model would let a wrong painter pass.
TEST(ModelTerminal, MarginsRepeatsAndRenditions) {
  struct Case {
    const char* what;
    ModelMargins margins;
    std::string bytes;
    int row, column;
    bool waits;
    int scrolls;
    std::string fault;  // the start of the fault, empty when none
  };
  const ModelMargins XENL{true, true, false};
  const ModelMargins AM{true, false, false};
  const Case cases[] = {
      {"xenl waits on the last column", XENL, "\033[3;10Hx", 2, 9, true, 0, ""},
      {"xenl wraps at the next character", XENL, "\033[3;10Hxy", 3, 1, false, 0, ""},
      {"xenl scrolls at the corner only with the next character", XENL, "\033[4;10Hx", 3, 9, true,
       0, ""},
      {"CR leaves the pending wrap", XENL, "\033[3;10Hx\r", 2, 0, false, 0, ""},
      {"am without xenl wraps at once", AM, "\033[3;10Hx", 3, 0, false, 0, ""},
      {"am without xenl scrolls at the corner", AM, "\033[4;10Hx", 3, 0, false, 1, ""},
      {"a repeat prints the character again", XENL, "a\033[3b", 0, 4, false, 0, ""},
      {"a repeat after a move has no character", XENL, "a\033[C\033[3b", 0, 2, false, 0,
       "a repeat without"},
      {"a relative move from the pending wrap", XENL, "\033[1;10Hx\033[2D", 0, 9, true, 0,
       "a sequence from the pending wrap"},
      {"a line feed from the pending wrap", XENL, "\033[1;10Hx\n", 0, 9, true, 0, "a line feed"},
      {"the renditions of the entries", XENL, "\033[0;1;7;38;5;200;48;5;9m\033[39;49;22;27m", 0, 0,
       false, 0, ""},
      {"an unknown rendition", XENL, "\033[3m", 0, 0, false, 0, "a graphic rendition"},
      {"SO is refused", XENL, "\016", 0, 0, false, 0, "a control character"},
      {"a three-byte form of a two-byte character", XENL, "\xE0\x9F\xBF", 0, 0, false, 0,
       "an overlong character"},
      {"the least three-byte character", XENL, "\xE0\xA0\x80", 0, 1, false, 0, ""},
  };
  for (const Case& c : cases) {
    ModelTerminal terminal(4, 10, c.margins);
    terminal.play(c.bytes);
    EXPECT_EQ(terminal.fault().substr(0, c.fault.size()), c.fault) << c.what;
    EXPECT_EQ(terminal.fault().empty(), c.fault.empty()) << c.what << ": " << terminal.fault();
    if (!c.fault.empty()) continue;
    EXPECT_EQ(terminal.cursorRow(), c.row) << c.what;
    EXPECT_EQ(terminal.cursorColumn(), c.column) << c.what;
    EXPECT_EQ(terminal.waitsAtMargin(), c.waits) << c.what;
    EXPECT_EQ(terminal.scrolls(), c.scrolls) << c.what;
  }

  ModelTerminal colours(2, 10, ModelMargins{true, true, true});
  colours.play("\033[1;7;38;5;200;44mA\033[K\033[0;93;101mB\033[mC");
  EXPECT_EQ(colours.at(0, 0).look, (ModelLook{true, false, true, false, 200, 4}));
  EXPECT_EQ(colours.at(0, 1).character, U'B');
  EXPECT_EQ(colours.at(0, 1).look, (ModelLook{false, false, false, false, 11, 9}));
  EXPECT_EQ(colours.at(0, 2).look, ModelLook{});
  EXPECT_EQ(colours.at(0, 3).look, (ModelLook{false, false, false, false, -1, 4}));  // bce
}

}  // namespace
}  // namespace tabulon
