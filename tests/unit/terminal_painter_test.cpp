// The painter against the model terminal: random page changes on five terminfo entries, and the
// cases a terminal session rarely reaches (the status line after a full paint, gaps crossed in a
// colour, repeats followed by moves, the bottom-right cell), on the page's size and a larger one.
#include <gtest/gtest.h>

#include <random>
#include <vector>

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
