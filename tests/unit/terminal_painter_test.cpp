// The painter against the model terminal: random page changes on five terminfo entries, and the
// cases a terminal session rarely reaches (the status line after a full paint, gaps crossed in a
// colour, repeats followed by moves, the bottom-right cell), on the page's size and a larger one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// The lines alone, after a paint: the reset, the normal look, the clear, each line at its row.
TEST(PainterBytes, LinesAfterAPaint) {
  PainterOracle oracle("xterm-256color", true);
  oracle.write(3, 1, 0x1E, "text");
  ASSERT_EQ(oracle.paintAndCompare(), "");
  ASSERT_EQ(oracle.paintLinesAndCompare({"Too", "small"}), "");
  EXPECT_EQ(readableBytes(oracle.lastBytes()),
            "\\E(B\\E[m\\E[37;40m\\E[H\\E[2J\\E[1;1HToo\\E[2;1Hsmall");
}

// Changes marked outside the page are left alone and spoil no other row's marks.
TEST(PainterBytes, MarksOutsideThePage) {
  PainterOracle oracle("xterm-256color", true);
  ASSERT_EQ(oracle.paintAndCompare(), "");
  oracle.write(1, 50, 0x1E, "first");
  oracle.write(25, 10, 0x1E, "last");
  oracle.painter().markChanged(0, 1, 80);
  oracle.painter().markChanged(26, 1, 80);
  oracle.painter().markChanged(5, 40, 20);
  oracle.page().placeCursor(1, 1);
  EXPECT_EQ(oracle.paintAndCompare(), "") << readableBytes(oracle.lastBytes());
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
  struct Terminal {
    const char* type;
    bool utf8, colour;
    int rows, columns;
  };
  // The writes of one paint and where it leaves the cursor.
  struct Paint {
    std::vector<Write> writes;
    int cursorRow, cursorColumn;
  };
  struct Case {
    const char* what;
    Terminal terminal;
    Paint first, second;
    std::string bytes;  // the second paint's, as readableBytes shows them
  };
  const Terminal XTERM{"xterm-256color", true, true, 25, 80};
  const Terminal XTERM_30X100{"xterm-256color", true, true, 30, 100};
  const Terminal XTERM_24X80{"xterm-256color", true, true, 24, 80};
  const Terminal XTERM_1X80{"xterm-256color", true, true, 1, 80};
  const Terminal XTERM_NO_COLOUR{"xterm-256color", true, false, 25, 80};
  const Terminal LINUX{"linux", true, true, 25, 80};
  const Terminal ANSI{"ansi", false, true, 25, 80};
  const Terminal ANSI_NO_COLOUR_30X100{"ansi", false, false, 30, 100};
  const Terminal ANSI_NO_COLOUR_30X80{"ansi", false, false, 30, 80};
  const Terminal VT100{"vt100", false, true, 25, 80};
  const Terminal SCREEN{"screen", true, true, 25, 80};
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
      {"only the changed cell of a range written again",
       XTERM,
       {ROW_7, 7, 50},
       {{{7, 1, 0x07, "QQQQQQQQQZ"}}, 7, 11},
       "\\E[10GZ"},
      {"two left", XTERM, {ROW_7, 7, 50}, {z(7, 48), 7, 49}, "\\E[2DZ"},
      {"to column 10: as short as the relative move",
       XTERM,
       {ROW_7, 7, 50},
       {z(7, 10), 7, 11},
       "\\E[10GZ"},
      {"to column 2: as short as CR and one right",
       XTERM,
       {ROW_7, 7, 50},
       {z(7, 2), 7, 3},
       "\\E[2GZ"},
      {"to column 1", XTERM, {ROW_7, 7, 50}, {z(7, 1), 7, 2}, "\\x0DZ"},
      {"one down", XTERM, {ROWS_7_TO_11, 7, 50}, {z(8, 50), 8, 51}, "\\E[BZ"},
      {"to the next row's start", XTERM, {ROWS_7_TO_11, 7, 50}, {z(8, 1), 8, 2}, "\\x0D\\x0AZ"},
      {"three rows down to the start",
       XTERM,
       {ROWS_7_TO_11, 7, 50},
       {z(10, 1), 10, 2},
       "\\x0D\\x0A\\x0A\\x0AZ"},
      {"four rows down to the start", XTERM, {ROWS_7_TO_11, 7, 50}, {z(11, 1), 11, 2}, "\\E[11HZ"},
      {"three rows down to column 2",
       XTERM,
       {ROWS_7_TO_11, 7, 50},
       {z(10, 2), 10, 3},
       "\\E[10;2HZ"},
      {"two up", XTERM, {ROWS_7_TO_11, 7, 50}, {z(5, 50), 5, 51}, "\\E[5dZ"},
      {"far down and left", XTERM, {ROW_7, 7, 50}, {z(20, 3), 20, 4}, "\\E[20;3HZ"},
      {"home", XTERM, {ROW_7, 7, 50}, {z(1, 1), 1, 2}, "\\E[HZ"},
      {"the first row", XTERM, {ROW_7, 7, 50}, {z(1, 6), 1, 7}, "\\E[1;6HZ"},
      {"the first row's second column", XTERM, {ROW_7, 7, 50}, {z(1, 2), 1, 3}, "\\E[1;2HZ"},
      {"the first column", XTERM, {ROW_7, 7, 50}, {z(12, 1), 12, 2}, "\\E[12HZ"},
      {"the cursor comes back after the write",
       XTERM,
       {ROW_7, 7, 50},
       {z(7, 40), 7, 50},
       "\\E[40GZ\\E[9C"},
      // Gaps on the row crossed by writing what they show, up to the move's length.
      {"a gap of two written", XTERM, {ROW_7, 7, 50}, {z(7, 52), 7, 53}, "QQZ"},
      {"a gap of four written", XTERM, {ROW_7, 7, 50}, {z(7, 54), 7, 55}, "QQQQZ"},
      {"a gap of five moved over", XTERM, {ROW_7, 7, 50}, {z(7, 55), 7, 56}, "\\E[5CZ"},
      {"a gap written before a change of look",
       XTERM,
       {ROW_7, 7, 50},
       {z(7, 52, 0x1E), 7, 53},
       "QQ\\E[93;44mZ"},
      {"a gap in another look moved over",
       XTERM,
       {{{7, 1, 0x07, Q80}, {7, 51, 0x1E, "QQ"}}, 7, 50},
       {z(7, 53), 7, 54},
       "\\E[3CZ"},
      {"a gap of blanks on black written in the look in force",
       XTERM,
       {{{7, 1, 0x07, Q80}, {7, 51, 0x00, "  "}}, 7, 50},
       {z(7, 53), 7, 54},
       "Q  Z"},
      {"blanks on black not written in a coloured look",
       XTERM,
       {{{7, 1, 0x1E, Q80}, {7, 51, 0x00, "  "}}, 7, 50},
       {z(7, 53, 0x1E), 7, 54},
       "\\E[3CZ"},
      {"a gap of blanks on a terminal without bce",
       SCREEN,
       {A, 3, 2},
       {{{3, 5, 0x07, "B"}}, 3, 2},
       "   B\\E[2G"},
      // Changes of look.
      {"colours added", XTERM, {{}, 3, 1}, {z(3, 1, 0x1E), 3, 2}, "\\E[93;44mZ"},
      {"colours changed back",
       XTERM,
       {{{3, 1, 0x1E, "A"}}, 3, 2},
       {{{3, 2, 0x07, "B"}}, 3, 3},
       "\\E[37;40mB"},
      {"invisible added", XTERM, {{}, 3, 1}, {z(3, 1, 0x00), 3, 2}, "\\E[8mZ"},
      {"the same look by another attribute",
       XTERM,
       {{}, 3, 1},
       {{{3, 1, 0x00, "A"}, {3, 2, 0x80, "B"}}, 3, 3},
       "\\E[8mAB"},
      {"black added as the foreground", XTERM, {{}, 3, 1}, {z(3, 1, 0x70), 3, 2}, "\\E[30;47mZ"},
      {"invisible taken away: a reset",
       XTERM,
       {{{3, 1, 0x00, "A"}}, 3, 2},
       {{{3, 2, 0x07, "B"}}, 3, 3},
       "\\E[0;37;40mB"},
      {"bold added on eight colours", LINUX, {{}, 3, 1}, {z(3, 1, 0x0F), 3, 2}, "\\E[1mZ"},
      {"bold taken away",
       LINUX,
       {{{3, 1, 0x0F, "A"}}, 3, 2},
       {{{3, 2, 0x07, "B"}}, 3, 3},
       "\\E[0;37;40mB"},
      {"dim for dark grey", LINUX, {{}, 3, 1}, {z(3, 1, 0x08), 3, 2}, "\\E[2mZ"},
      {"pieces joined where the reset is another sequence",
       ANSI,
       {{}, 3, 1},
       {z(3, 1, 0x1E), 3, 2},
       "\\E[1;33;44mZ"},
      {"that reset, then the pieces joined",
       ANSI,
       {{}, 3, 1},
       {{{3, 1, 0x1E, "A"}, {3, 2, 0x07, "B"}}, 3, 3},
       "\\E[1;33;44mA\\E[0;10m\\E[37;40mB"},
      {"reverse without colours", XTERM_NO_COLOUR, {{}, 3, 1}, {z(3, 1, 0x70), 3, 2}, "\\E[7mZ"},
      {"reverse taken away",
       XTERM_NO_COLOUR,
       {{{3, 1, 0x70, "A"}}, 3, 2},
       {{{3, 2, 0x07, "B"}}, 3, 3},
       "\\E[0mB"},
      {"bold without colours", VT100, {{}, 3, 1}, {z(3, 1, 0x0F), 3, 2}, "\\E[1mZ"},
      {"reverse taken away on a terminal without colours",
       VT100,
       {{{3, 1, 0x70, "A"}}, 3, 2},
       {{{3, 2, 0x07, "B"}}, 3, 3},
       "\\E[0mB"},
      // Moves without ANSI sequences; blanks on black in the look in force.
      {"to the next row's start without ANSI moves",
       VT100,
       {A, 3, 2},
       {{{4, 1, 0x07, "B"}}, 4, 2},
       "\\x0D\\x0AB"},
      {"elsewhere without ANSI moves", VT100, {A, 3, 2}, {{{5, 5, 0x07, "B"}}, 5, 6}, "\\E[5;5HB"},
      {"a gap crossed in the invisible look",
       XTERM,
       {{{7, 1, 0x00, Q80}}, 7, 50},
       {z(7, 52, 0x00), 7, 53},
       "QQZ"},
      {"a blank on black in a bright look on black",
       XTERM,
       {{{3, 2, 0x07, "X"}}, 3, 1},
       {{{3, 1, 0x0F, "Q"}, {3, 2, 0x07, " "}}, 3, 3},
       "\\E[97mQ "},
      {"a blank on black in the invisible look",
       XTERM,
       {{{3, 2, 0x07, "X"}}, 3, 1},
       {{{3, 1, 0x00, "Q"}, {3, 2, 0x07, " "}}, 3, 3},
       "\\E[8mQ "},
      {"a blank on black after a coloured background",
       XTERM,
       {{{3, 2, 0x07, "X"}}, 3, 1},
       {{{3, 1, 0x1E, "Q"}, {3, 2, 0x07, " "}}, 3, 3},
       "\\E[93;44mQ\\E[37;40m "},
      {"blanks erased in a bright look on black",
       LINUX,
       {{{7, 1, 0x0F, Q80}}, 7, 50},
       {{{7, 10, 0x07, std::string(9, ' ')}}, 7, 50},
       "\\E[10G\\E[9X\\E[50G"},
      {"the line's end erased in the invisible look",
       XTERM,
       {{{7, 1, 0x00, Q80}}, 7, 50},
       {{{7, 77, 0x07, "    "}}, 7, 50},
       "\\E[77G\\E[K\\E[50G"},
      {"blanks on black in three looks in one repeat",
       XTERM,
       {{{7, 1, 0x1F, Q80}}, 7, 50},
       {{{7, 1, 0x07, "   "}, {7, 4, 0x00, "   "}, {7, 7, 0x0F, "      "}}, 7, 50},
       "\\x0D\\E[37;40m \\E[11b\\E[50G"},
      {"box lines written, not repeated",
       XTERM,
       {{}, 3, 1},
       {{{3, 1, 0x07, std::string(6, '\xC4')}}, 3, 7},
       "\\xE2\\x94\\x80\\xE2\\x94\\x80\\xE2\\x94\\x80\\xE2\\x94\\x80\\xE2\\x94\\x80\\xE2\\x94\\x8"
       "0"},
      {"the wrap below the page's last row on a taller terminal",
       ANSI_NO_COLOUR_30X80,
       {{}, 1, 1},
       {{{25, 80, 0x07, "A"}}, 25, 1},
       "\\E[25;80HA\\E[A"},
      // Repeats and erases where they are shorter.
      {"five alike written", XTERM, {{}, 3, 1}, {{{3, 1, 0x07, "AAAAA"}}, 3, 6}, "AAAAA"},
      {"six alike repeated", XTERM, {{}, 3, 1}, {{{3, 1, 0x07, "AAAAAA"}}, 3, 7}, "A\\E[5b"},
      {"a repeat of two digits",
       XTERM,
       {{}, 3, 1},
       {{{3, 1, 0x07, std::string(12, 'A')}}, 3, 13},
       "A\\E[11b"},
      {"eight blanks written",
       LINUX,
       {ROW_7, 7, 50},
       {{{7, 10, 0x07, std::string(8, ' ')}}, 7, 50},
       "\\E[10G        \\E[50G"},
      {"nine blanks erased",
       LINUX,
       {ROW_7, 7, 50},
       {{{7, 10, 0x07, std::string(9, ' ')}}, 7, 50},
       "\\E[10G\\E[9X\\E[50G"},
      {"ten blanks erased",
       LINUX,
       {ROW_7, 7, 50},
       {{{7, 10, 0x07, std::string(10, ' ')}}, 7, 50},
       "\\E[10G\\E[10X\\E[50G"},
      {"blanks erased from a coloured look",
       LINUX,
       {{{7, 1, 0x1E, Q80}}, 7, 50},
       {{{7, 10, 0x07, std::string(9, ' ')}}, 7, 50},
       "\\E[10G\\E[0;37;40m\\E[9X\\E[50G"},
      {"blanks erased in the look of the first",
       LINUX,
       {{{7, 1, 0x1E, Q80}}, 7, 50},
       {{{7, 10, 0x07, " "}, {7, 11, 0x0F, std::string(8, ' ')}}, 7, 50},
       "\\E[10G\\E[0;37;40m\\E[9X\\E[50G"},
      {"three blanks to the line's end written",
       XTERM,
       {ROW_7, 7, 50},
       {{{7, 78, 0x07, "   "}}, 7, 50},
       "\\E[78G   \\x0D\\E[50G"},
      {"four blanks to the line's end erased",
       XTERM,
       {ROW_7, 7, 50},
       {{{7, 77, 0x07, "    "}}, 7, 50},
       "\\E[77G\\E[K\\E[50G"},
      {"four blanks to the line's end erased on linux",
       LINUX,
       {ROW_7, 7, 50},
       {{{7, 77, 0x07, "    "}}, 7, 50},
       "\\E[77G\\E[K\\E[50G"},
      {"blanks short of the end repeated",
       XTERM,
       {ROW_7, 7, 50},
       {{{7, 60, 0x07, std::string(20, ' ')}}, 7, 50},
       "\\E[60G \\E[19b\\E[50G"},
      {"five blanks written",
       XTERM,
       {ROW_7, 7, 50},
       {{{7, 60, 0x07, std::string(5, ' ')}}, 7, 50},
       "\\E[60G     \\E[50G"},
      // The right margin and the bottom-right corner.
      {"the wrap moves to the next row",
       XTERM,
       {{}, 1, 1},
       {{{3, 80, 0x07, "A"}, {4, 1, 0x07, "B"}}, 4, 2},
       "\\E[3;80HAB"},
      {"the wrap without ANSI moves",
       VT100,
       {{}, 1, 1},
       {{{3, 80, 0x07, "A"}, {4, 1, 0x07, "B"}}, 4, 2},
       "\\E[3;80HAB"},
      {"the wrap without xenl",
       ANSI,
       {{}, 1, 1},
       {{{3, 80, 0x07, "A"}, {4, 1, 0x07, "B"}}, 4, 2},
       "\\E[3;80HAB"},
      {"no wrap on a wider terminal",
       XTERM_30X100,
       {{}, 1, 1},
       {{{3, 80, 0x07, "A"}, {4, 1, 0x07, "B"}}, 4, 2},
       "\\E[3;80HA\\x0D\\x0AB"},
      {"the corner that scrolls is left alone",
       ANSI,
       {{}, 1, 1},
       {{{25, 80, 0x07, "A"}}, 1, 1},
       ""},
      {"the page's corner on a larger terminal",
       ANSI_NO_COLOUR_30X100,
       {{{25, 78, 0x07, "ABC"}}, 1, 1},
       {{{25, 80, 0x07, " "}}, 1, 1},
       "\\E[25;80H \\E[H"},
      // The cell under the cursor in its exact look, and the rows the terminal shows.
      {"the cursor's blank in its own look",
       XTERM,
       {{}, 1, 1},
       {{{5, 5, 0x00, " "}}, 5, 5},
       "\\E[5;5H\\E[8m \\E[D"},
      {"the status line left out on 24 rows",
       XTERM_24X80,
       {{{25, 1, 0x1E, "status"}}, 25, 3},
       {{{25, 1, 0x1E, "X"}}, 25, 1},
       "\\x0D"},
      {"one row shows the page's first",
       XTERM_1X80,
       {{}, 1, 1},
       {{{1, 1, 0x07, "A"}, {2, 1, 0x07, "B"}}, 1, 2},
       "A"},
  };
  for (const Case& c : cases) {
    const Terminal& t = c.terminal;
    PainterOracle oracle(t.type, t.utf8, t.colour, t.rows, t.columns);
    for (const Paint* paint : {&c.first, &c.second}) {
      for (const Write& write : paint->writes) {
        oracle.write(write.row, write.column, write.attribute, write.text);
      }
      oracle.page().placeCursor(paint->cursorRow, paint->cursorColumn);
      ASSERT_EQ(oracle.paintAndCompare(), "")
          << c.what << (paint == &c.first ? ", first paint" : "");
    }
    EXPECT_EQ(readableBytes(oracle.lastBytes()), c.bytes) << c.what << " on " << t.type;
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

// A size that changes what the terminal shows of the page, or whether the page's last cell is the
// terminal's corner, repaints everything; one that shows the page alike repaints nothing.
TEST(PainterBytes, SizeChangesThatRepaint) {
  struct Case {
    int rows, columns, newRows, newColumns;
    bool repaints;
  };
  const Case cases[] = {
      {25, 80, 25, 80, false},   {25, 80, 24, 80, true},  {24, 80, 25, 80, true},
      {25, 80, 30, 80, true},    {25, 80, 25, 100, true}, {30, 80, 30, 100, true},
      {25, 100, 30, 100, false}, {30, 100, 30, 80, true},
  };
  for (const Case& c : cases) {
    PainterOracle oracle("xterm-256color", true, true, c.rows, c.columns);
    oracle.write(3, 1, 0x1E, "text");
    ASSERT_EQ(oracle.paintAndCompare(), "");
    oracle.painter().setTerminalSize(c.newRows, c.newColumns);
    const std::string bytes = oracle.painter().paint(oracle.page());
    const std::string clear = "\033(B\033[m\033[37;40m\033[H\033[2J";
    EXPECT_EQ(bytes.substr(0, clear.size()) == clear, c.repaints)
        << c.rows << "x" << c.columns << " to " << c.newRows << "x" << c.newColumns << ": "
        << readableBytes(bytes);
    if (!c.repaints) {
      EXPECT_EQ(bytes, "") << c.rows << "x" << c.columns;
    }
  }
}

// A piece of a look that is not one SGR goes out whole, after one SGR of the pieces that are: an
// entry made for the test whose bold is two renditions.
TEST(PainterBytes, APieceThatIsNotOneRendition) {
  // A folder of this process's own: tests of several trees may run at once.
  const std::string folder =
      testing::TempDir() + "tabulon-painter-terminfo-" + std::to_string(getpid());
  const std::string source = folder + ".src";
  {
    std::ofstream entry(source);
    entry << "tabulon-twofold|bold as two renditions,\n\tbold=\\E[1m\\E[1m, use=linux,\n";
  }
  ASSERT_EQ(std::system(("tic -x -o '" + folder + "' '" + source + "'").c_str()), 0);
  setenv("TERMINFO", folder.c_str(), 1);
  PainterOracle oracle("tabulon-twofold", true);
  unsetenv("TERMINFO");
  ASSERT_EQ(oracle.paintAndCompare(), "");
  oracle.write(3, 1, 0x0E, "A");  // bright yellow on eight colours: bold and yellow
  ASSERT_EQ(oracle.paintAndCompare(), "");
  EXPECT_EQ(readableBytes(oracle.lastBytes()), "\\x0D\\x0A\\x0A\\E[33m\\E[1m\\E[1mA");
  std::filesystem::remove_all(folder);
  std::filesystem::remove(source);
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
