// The PC palette on terminals of 16 colours or more, of 8 to 15, and without colours: the looks of
// PC attributes, the colour count each depth starts at, and NO_COLOR.
#include "host/terminal_colours.h"

#include <gtest/gtest.h>

#include "tests/support/painter_oracle.h"

namespace tabulon {
namespace {

constexpr int NONE = -1;  // no colour set

TEST(TerminalColourNumbers, PcColoursSwapBlueAndRedAgainstAnsi) {
  // black, blue, green, cyan, red, magenta, brown, grey
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int pc = 0; pc < 8; ++pc) EXPECT_EQ(ansiColour(pc), ansi[pc]) << pc;
}

struct LookCase {
  int attribute;
  TerminalLook look;  // bold, reverse, dim, invisible, foreground, background
};

void expectLooks(const TerminalColours& colours, const std::vector<LookCase>& cases,
                 const char* what) {
  for (const LookCase& c : cases) {
    EXPECT_EQ(colours.terminalLook(c.attribute), c.look)
        << what << ", attribute 0x" << std::hex << c.attribute;
  }
}

TEST(TerminalColourLooks, EachDepthDrawsThePcAttributesItsOwnWay) {
  const std::vector<LookCase> sixteen = {
      {0x07, {false, false, false, false, 7, 0}},
      {0x00, {false, false, false, true, 7, 0}},  // black on black: invisible grey
      {0x08, {false, false, false, false, 8, 0}},
      {0x0F, {false, false, false, false, 15, 0}},
      {0x10, {false, false, false, false, 0, 4}},
      {0x1E, {false, false, false, false, 11, 4}},
      {0x61, {false, false, false, false, 4, 3}},
      {0x4A, {false, false, false, false, 10, 1}},
      {0xF0, {false, false, false, false, 0, 7}},  // the blink bit is dropped
      {0x9F, {false, false, false, false, 15, 4}},
  };
  const std::vector<LookCase> eight = {
      {0x07, {false, false, false, false, 7, 0}}, {0x00, {false, false, false, true, 7, 0}},
      {0x08, {false, false, true, false, 7, 0}},  // dark grey on black: dim grey
      {0x18, {true, false, false, false, 0, 4}},  // dark grey on blue: bold black
      {0x09, {true, false, false, false, 4, 0}},  {0x0E, {true, false, false, false, 3, 0}},
      {0x1E, {true, false, false, false, 3, 4}},  {0x10, {false, false, false, false, 0, 4}},
      {0x4A, {true, false, false, false, 2, 1}},  {0x61, {false, false, false, false, 4, 3}},
      {0x87, {false, false, false, false, 7, 0}},
  };
  // Without colours only the coloured backgrounds (reverse) and bright white (bold) show.
  const std::vector<LookCase> none = {
      {0x07, {false, false, false, false, NONE, NONE}},
      {0x00, {false, false, false, false, NONE, NONE}},
      {0x0E, {false, false, false, false, NONE, NONE}},
      {0x0F, {true, false, false, false, NONE, NONE}},
      {0x8F, {true, false, false, false, NONE, NONE}},
      {0x1F, {false, true, false, false, NONE, NONE}},
      {0x10, {false, true, false, false, NONE, NONE}},
      {0x70, {false, true, false, false, NONE, NONE}},
  };
  struct Depth {
    int colours;
    bool hasColours;
    const std::vector<LookCase>& looks;
  };
  const Depth depths[] = {{256, true, sixteen}, {16, true, sixteen}, {15, true, eight},
                          {8, true, eight},     {7, false, none},    {0, false, none}};
  for (const Depth& depth : depths) {
    TerminalColours colours;
    colours.useColourCount(depth.colours);
    EXPECT_EQ(colours.hasColours(), depth.hasColours) << depth.colours << " colours";
    expectLooks(colours, depth.looks, (std::to_string(depth.colours) + " colours").c_str());
  }
}

TEST(TerminalColourLooks, TheEntryGivesTheDepthUnlessNoColourIsWanted) {
  struct Case {
    const char* type;
    bool colourWanted;
    int attribute;
    TerminalLook look;
  };
  const Case cases[] = {
      {"xterm-256color", true, 0x08, {false, false, false, false, 8, 0}},
      {"linux", true, 0x08, {false, false, true, false, 7, 0}},
      {"vt100", true, 0x1F, {false, true, false, false, NONE, NONE}},
      {"xterm-256color", false, 0x1F, {false, true, false, false, NONE, NONE}},
  };
  for (const Case& c : cases) {
    PainterOracle loaded(c.type, true, true, 25, 80);  // makes the entry current
    TerminalColours colours;
    colours.useColourCount(256);  // whatever came before, start decides
    colours.start(c.colourWanted);
    EXPECT_EQ(colours.terminalLook(c.attribute), c.look) << c.type << " " << c.colourWanted;
  }
}

TEST(NoColour, AnyValueButEmptyAsksForNoColours) {
  EXPECT_FALSE(noColourRequested(nullptr));
  EXPECT_FALSE(noColourRequested(""));
  EXPECT_TRUE(noColourRequested("1"));
  EXPECT_TRUE(noColourRequested("0"));
  EXPECT_TRUE(noColourRequested("no"));
}

}  // namespace
}  // namespace tabulon
