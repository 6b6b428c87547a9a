// The program's screen in a real terminal: CP437 box and block characters, the PC colours or,
// without colours, video attributes alone, and the cursor highlight moved by the arrow keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

// Takes a string, not a char, because the box characters are several bytes each in UTF-8:
// repeated("═", 39) is 117 bytes but fills 39 screen cells. Zero or fewer times gives an empty
// string.
std::string repeated(const std::string& piece, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += piece;
  return all;
}

TEST(TerminalScreen, TitleBoxWaitsForTheSpaceBarThenShowsTheGrid) {
  TmuxSession session(tabulonCommand("xterm-256color"));
  Screen title = expectText(session, 20, 25, "Press SPACE to continue...");
  // The box covers columns 17 to 57: a corner, 39 bars and a corner make 41 cells. Its sides run
  // from row 6 to row 15 between the corner rows 5 and 16.
  EXPECT_EQ(title.text(5, 17, 41), "╔" + repeated("═", 39) + "╗");
  for (int row = 6; row <= 15; ++row) {
    EXPECT_EQ(title.text(row, 17, 1), "║") << row;
    EXPECT_EQ(title.text(row, 57, 1), "║") << row;
  }
  EXPECT_EQ(title.text(16, 17, 41), "╚" + repeated("═", 39) + "╝");
  EXPECT_EQ(title.text(7, 23, 22), "Tabulon - Spread sheet");
  EXPECT_EQ(title.text(6, 18, 39), std::string(39, ' '));

  // Other keys, extended ones too, leave the title box up.
  session.keys({"x", "Down", "Enter"});
  // Nothing should change here, so there is no new text to wait for. Waiting for the title would
  // succeed at once, before a wrong reaction to the keys could show; the pause gives one time to
  // appear.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  title = session.screen();
  EXPECT_EQ(title.text(7, 23, 22), "Tabulon - Spread sheet") << title.dump();
  EXPECT_EQ(title.text(1, 1, 3), "   ");
  session.keys({"Space"});
  Screen grid = expectText(session, 1, 1, "A01=(blank)");
  grid = expectText(session, 25, 1, "[/]=Menu");
  // Each column heading takes nine cells and the first starts at column 3, so H, the eighth,
  // starts at 3 + 7 * 9 = 66. Sheet row n is on screen row n + 2, which puts 22 on row 24.
  EXPECT_EQ(grid.text(2, 3, 18), "███ A ██████ B ███");
  EXPECT_EQ(grid.text(2, 66, 9), "███ H ███");
  EXPECT_EQ(grid.text(3, 1, 3), "01▌");
  EXPECT_EQ(grid.text(24, 1, 3), "22▌");
  EXPECT_EQ(grid.text(25, 27, 22), "Tabulon - Spread sheet");
  // No lock state can be read inside tmux, so both read as off.
  EXPECT_EQ(grid.text(25, 64, 16), "Caps Off Cursor ");
  EXPECT_EQ(grid.text(5, 17, 1), " ") << "the title box is gone";
}

// The status line follows the lock keys while the program waits for a key. The keyboard's LED
// files are faked: the program runs in a mount namespace of its own where /sys/class/leds is a
// folder of the test's.
TEST(TerminalScreen, TheStatusLineFollowsTheLockKeys) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a fake LED folder takes root";
  std::string pattern = (std::filesystem::temp_directory_path() / "tabulon-leds-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  // Opening the file again truncates it, so a later call replaces the value. The bind mount shows
  // this same folder, so the running program sees the new value without a restart.
  auto setLed = [&](const char* name, const char* value) {
    std::filesystem::create_directories(folder / name);
    std::ofstream(folder / name / "brightness") << value << "\n";
  };
  setLed("input9::capslock", "0");
  setLed("input9::numlock", "0");
  // The order of the mounts matters. Private propagation comes first, so that the later mounts
  // stay inside this namespace. The tmpfs then hides /sys/class and gives a place where the leds
  // folder can be made. The && chain keeps the program from starting if a step fails. The folder's
  // path is quoted once for the inner shell, and the whole line again for the outer one.
  TmuxSession session("exec unshare -m sh -c " +
                      quoted("mount --make-rprivate / && mount -t tmpfs none /sys/class && "
                             "mkdir /sys/class/leds && mount --bind " +
                             quoted(folder.string()) + " /sys/class/leds && " +
                             tabulonCommand("xterm-256color")));
  enterGrid(session);
  expectText(session, 25, 64, "Caps Off Cursor ");
  const struct {
    const char *caps, *num, *shown;
  } steps[] = {
      {"1", "0", "Caps On  Cursor "},
      {"1", "1", "Caps On  Numbers"},
      {"0", "1", "Caps Off Numbers"},
      {"0", "0", "Caps Off Cursor "},
  };
  // Each step changes one lock from the state before it, starting with both off, so the expected
  // text always differs from the one already shown and an old screen can't satisfy the wait. No
  // key is sent between steps.
  for (const auto& step : steps) {
    setLed("input9::capslock", step.caps);
    setLed("input9::numlock", step.num);
    expectText(session, 25, 64, step.shown);
  }
  std::filesystem::remove_all(folder);
}

// What each part of the screen should look like under one terminal type. The notes give PC
// colours, the styles the SGR codes for them. The two number colours differently: PC colour 1 is
// blue, which is 34 as a foreground and 44 as a background, and the bright colour 9 is 94.
struct Palette {
  const char* term;
  CellStyle titleBox;   // 9 on 0
  CellStyle title;      // 7 on 0
  CellStyle prompt;     // 14 on 0
  CellStyle status;     // 14 on 1
  // As a PC attribute byte, 112 is 7 * 16 + 0: black on light grey, so 30 on 47.
  CellStyle highlight;  // 112
};

class TerminalColours : public ::testing::TestWithParam<Palette> {};

// Uses EXPECT throughout, so one call reports every property that differs and the test goes on to
// the next part of the screen.
void expectStyle(const Screen& screen, int row, int column, const CellStyle& expected,
                 const char* what) {
  const CellStyle& actual = screen.style(row, column);
  EXPECT_EQ(actual.foreground, expected.foreground) << what;
  EXPECT_EQ(actual.background, expected.background) << what;
  EXPECT_EQ(actual.bold, expected.bold) << what;
  EXPECT_EQ(actual.reverse, expected.reverse) << what;
}

TEST_P(TerminalColours, PcAttributesShowAsTheirColours) {
  const Palette& palette = GetParam();
  TmuxSession session(tabulonCommand(palette.term));
  Screen title = expectText(session, 20, 25, "Press SPACE to continue...");
  expectStyle(title, 5, 17, palette.titleBox, "title box corner");
  expectStyle(title, 10, 57, palette.titleBox, "title box side");
  expectStyle(title, 7, 23, palette.title, "title text");
  expectStyle(title, 20, 30, palette.prompt, "space bar prompt");

  Screen grid = enterGrid(session);
  expectStyle(grid, 25, 1, palette.status, "status line");
  expectStyle(grid, 25, 70, palette.status, "status line lock word");
  for (int column = 4; column <= 11; ++column) {
    expectStyle(grid, 3, column, palette.highlight, "highlight");
  }
  expectStyle(grid, 3, 1, palette.title, "row number");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalColours,
    ::testing::Values(
        Palette{"xterm-256color", {94, 40}, {37, 40}, {93, 40}, {93, 44}, {30, 47}},
        Palette{"tmux-256color", {94, 40}, {37, 40}, {93, 40}, {93, 44}, {30, 47}},
        // Eight colours: the bright half is bold.
        Palette{"linux", {34, 40, true}, {37, 40}, {33, 40, true}, {33, 44, true}, {30, 47}}),
    [](const auto& info) { return testNameOf(info.param.term); });

// The colour parameters of the SGR sequences in `bytes`: 30-49 and 90-107, with 38 and 48.
std::string colourParameters(const std::string& bytes) {
  std::string found;
  // Looks at each escape sequence in turn. "\033[0;93;44m" adds " 93 44", while "\033[?25l" stops
  // at the question mark, not at an m, and is skipped, as is a sequence cut off at the end of the
  // bytes.
  for (std::size_t at = bytes.find("\033["); at != std::string::npos;
       at = bytes.find("\033[", at + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || bytes[end] != 'm') continue;
    std::istringstream parameters(bytes.substr(at + 2, end - at - 2));
    for (std::string parameter; std::getline(parameters, parameter, ';');) {
      // An SGR parameter left empty means 0, and std::stoi would throw on an empty string.
      int code = parameter.empty() ? 0 : std::stoi(parameter);
      // The range takes in 39 and 49, so even a return to the default colours counts as a colour
      // sent.
      if ((code >= 30 && code <= 49) || (code >= 90 && code <= 107)) found += " " + parameter;
    }
  }
  return found;
}

struct Monochrome {
  const char* term;
  const char* variables;
};

class NoColours : public ::testing::TestWithParam<Monochrome> {};

// What colour tells apart shows in video attributes: the highlight, the status line and the HELP
// bars in reverse video, computed cells in bold, the menu line plain. No colour is ever sent.
TEST_P(NoColours, StatesShowInVideoAttributesAndNoColourIsSent) {
  // An array, because mkdtemp writes the chosen name over the X's.
  char folder[] = "/tmp/tabulon-mono-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string gate = std::string(folder) + "/gate", output = std::string(folder) + "/output";
  // The program starts once its output is being recorded.
  TmuxSession session("while [ ! -e " + quoted(gate) + " ]; do sleep 0.01; done; " +
                      tabulonCommand(GetParam().term, GetParam().variables));
  session.recordOutput(output);
  // Creates the empty file the shell loop is polling for. It must come after recordOutput, or the
  // program's first bytes could go unrecorded. The braces matter: with parentheses this would
  // declare a variable named gate.
  std::ofstream{gate};
  Screen grid = enterGrid(session);
  for (int column = 4; column <= 11; ++column) EXPECT_TRUE(grid.style(3, column).reverse);
  EXPECT_FALSE(grid.style(3, 12).reverse) << "the ninth column keeps its attribute";
  EXPECT_TRUE(grid.style(25, 1).reverse) << "status line";
  EXPECT_TRUE(grid.style(25, 70).reverse) << "status line lock word";
  EXPECT_FALSE(grid.style(25, 10).reverse) << "only the status texts";
  EXPECT_FALSE(grid.style(3, 1).reverse || grid.style(3, 1).bold) << "row number";

  // A01 gets 3 and B01 the equation A01*2, then A01 becomes 5 before /C computes. The 10.00
  // awaited below can only come from the new value, since 3 would give 6.00.
  typeValue(session, "3");
  session.keys({"Right"});
  session.type("/");
  Screen menu = expectText(session, 1, 1, "Command set:");
  EXPECT_FALSE(menu.style(1, 1).reverse || menu.style(1, 1).bold) << "menu line";
  session.type("E");
  expectText(session, 1, 1, "Enter equation: ");
  session.type("a1*2");
  session.keys({"Enter", "Left"});
  typeValue(session, "5");
  session.type("/C");
  Screen computed = expectText(session, 3, 13, "   10.00");
  // Column 17 holds the 0 of 10.00, as the eight-cell value starts at column 13 with three spaces.
  EXPECT_TRUE(computed.style(3, 17).bold) << computed.dump();
  EXPECT_FALSE(computed.style(3, 17).reverse);

  session.type("/H");
  Screen help = expectText(session, 1, 33, "Command Help");
  EXPECT_TRUE(help.style(1, 1).reverse) << "HELP bar";
  EXPECT_TRUE(help.style(25, 1).reverse) << "HELP's last bar";
  EXPECT_FALSE(help.style(2, 1).reverse || help.style(2, 1).bold) << "HELP text";

  std::ifstream file(output, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // An empty recording would pass the colour check below without proving anything.
  EXPECT_GT(bytes.size(), 1000u) << "the whole output was recorded";
  EXPECT_EQ(colourParameters(bytes), "");
  // Both files go first, since rmdir removes only an empty folder.
  std::remove(output.c_str());
  std::remove(gate.c_str());
  rmdir(folder);
}

INSTANTIATE_TEST_SUITE_P(Terminals, NoColours,
                         ::testing::Values(Monochrome{"xterm-256color", "NO_COLOR=1"},
                                           Monochrome{"vt220", ""}),
                         [](const auto& info) { return testNameOf(info.param.term); });

class TerminalHighlight : public ::testing::TestWithParam<const char*> {};

// True only when all eight cells from firstColumn are black on light grey.
bool highlighted(const Screen& screen, int row, int firstColumn) {
  for (int column = firstColumn; column < firstColumn + 8; ++column) {
    const CellStyle& style = screen.style(row, column);
    if (style.foreground != 30 || style.background != 47) return false;
  }
  return true;
}

// Not the opposite of highlighted: a cell with only some of its eight columns on light grey is
// neither, so leftovers of an old highlight fail this check.
bool plain(const Screen& screen, int row, int firstColumn) {
  for (int column = firstColumn; column < firstColumn + 8; ++column) {
    if (screen.style(row, column).background == 47) return false;
  }
  return true;
}

TEST_P(TerminalHighlight, ArrowsMoveTheReverseVideoCell) {
  TmuxSession session(tabulonCommand(GetParam()));
  Screen screen = enterGrid(session);
  EXPECT_TRUE(highlighted(screen, 3, 4)) << screen.dump();
  EXPECT_TRUE(plain(screen, 3, 12)) << "the ninth column keeps its attribute";

  session.keys({"Right"});
  screen = expectText(session, 1, 1, "B01=(blank)");
  // Sheet columns are nine cells apart, so B starts at 4 + 9 = 13. Waiting for the new cell's name
  // on row 1 before looking at styles keeps the check off the screen from before the key.
  EXPECT_TRUE(highlighted(screen, 3, 13));
  EXPECT_TRUE(plain(screen, 3, 4)) << "A01 is painted back to normal";

  session.keys({"Down"});
  screen = expectText(session, 1, 1, "B02=(blank)");
  EXPECT_TRUE(highlighted(screen, 4, 13));
  EXPECT_TRUE(plain(screen, 3, 13));

  session.keys({"Left", "Up"});
  screen = expectText(session, 1, 1, "A01=(blank)");
  EXPECT_TRUE(highlighted(screen, 3, 4));
  EXPECT_TRUE(plain(screen, 4, 13));
  EXPECT_EQ(screen.text(3, 4, 8), std::string(8, ' ')) << "only attributes changed";
  EXPECT_EQ(screen.text(2, 3, 9), "███ A ███");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalHighlight, ::testing::ValuesIn(TERMINAL_TYPES),
                         [](const auto& info) { return testNameOf(info.param); });

}  // namespace
}  // namespace tabulon::testing
