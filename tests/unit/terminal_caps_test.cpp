// The terminfo side of the terminal, read from small entries compiled for the test: the strings
// without their padding, the capabilities a terminal lacks, the painter's ANSI shortcuts, the
// colours and sizes, and the key strings the decoder learns from the entry.
#include "host/terminal_caps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: its capability macros clash with ordinary names

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// "ansi": every shortcut of the painter in the ANSI form, padding in several places, the
// function keys in several lengths. "plain": the ANSI moves but one, padded cursor moves, the
// flash for a bell and a foreground colour without a background. "bare": nearly nothing.
const char* const ENTRIES = R"(tabtest-ansi|ANSI with padding,
	am, bce, xenl, colors#16, cols#100, lines#30,
	bel=^G, flash=\E[?5h$<100/>\E[?5l,
	bold=\E[1m$<2>, rev=$<5>\E[7m, dim=\E[2m$<3, invis=\E[8m$,
	clear=\E[H$<1>\E[J$<50*>, el=\E[K, sgr0=\E[0m$<2>,
	smkx=\E[?1h\E=, rmkx=\E[?1l\E>, cnorm=\E[?25h,
	cup=\E[%i%p1%d;%p2%dH, cuf=\E[%p1%dC, cub=\E[%p1%dD, cud=\E[%p1%dB,
	cuu=\E[%p1%dA, hpa=\E[%i%p1%dG, vpa=\E[%i%p1%dd,
	rep=%p1%c\E[%p2%{1}%-%db, ech=\E[%p1%dX, cr=\r,
	setaf=\E[3%p1%dm, setab=\E[4%p1%dm,
	kcuu1=\EOA, kf5=\E[M, kf7=\EX, kf8=\E[[[Q, kf9=\E[25;1;2~,
	kich1=\E, kdch1=\177, kbs=^H, kc1=\EOq, kRIT5=\E[5C, kf6=\E[2,
tabtest-plain|ANSI moves but the row move,
	colors#8,
	flash=\Eg, rev=\E[7m$<>x>,
	cnorm=\E[?25h$<1>,
	cup=\E[%i%p1%d;%p2%dH$<5>, cuf=\E[%p1%dC, cub=\E[%p1%dD, cud=\E[%p1%dB,
	cuu=\E[%p1%dA, hpa=\E[%i%p1%dG, vpa=\E[%i%p1%dd$<1>,
	rep=%p1%c\E[%p2%db, ech=\E[%p1%dP, cr=^M$<2>,
	setaf=\E[3%p1%dm,
tabtest-bare|next to nothing,
	colors#1, lines#1,
	setab=\E[4%p1%dm,
tabtest-one|one colour,
	colors#1, cols#1,
	setaf=\E[3%p1%dm, setab=\E[4%p1%dm,
tabtest-paper|a hardcopy terminal,
	hc, cols#80,
tabtest-keys|every key by a string of its own,
	kcuu1=\E[101~, kcud1=\E[102~, kcub1=\E[103~, kcuf1=\E[104~,
	khome=\E[105~, ka1=\E[106~, kend=\E[107~, kc1=\E[108~,
	kpp=\E[109~, ka3=\E[110~, knp=\E[111~, kc3=\E[112~,
	kb2=\E[113~, kich1=\E[114~, kdch1=\E[115~, kcbt=\E[116~,
	kent=\E[117~, kbs=\E[118~,
	kf1=\E[119~, kf2=\E[120~, kf3=\E[121~, kf4=\E[122~, kf5=\E[123~,
	kf6=\E[124~, kf7=\E[125~, kf8=\E[126~, kf9=\E[127~, kf10=\E[128~,
	kf11=\E[129~, kf12=\E[130~,
	kLFT5=\E[131~, kRIT5=\E[132~, kHOM5=\E[133~, kEND5=\E[134~,
	kPRV5=\E[135~, kNXT5=\E[136~,
tabtest-uncounted|colours without a count,
	setaf=\E[3%p1%dm, setab=\E[4%p1%dm,
	cup=\E[%i%p1%d;%p2%dH,
)";

class Terminfo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Under TMPDIR, so that a run that dies before its clean-up leaves nothing in /tmp.
    std::string pattern = (fs::temp_directory_path() / "tabulon-terminfo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    fs::path source = fs::path(folder_) / "entries.src";
    std::ofstream(source) << ENTRIES;
    std::string command = "tic -x -o " + folder_ + " " + source.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "tic could not compile the test entries";
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  void SetUp() override {
    for (const char* name : {"TERM", "TERMINFO"}) {
      const char* value = getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("TERMINFO", folder_.c_str(), 1);
    descriptor_ = open("/dev/null", O_RDWR);
    // Another test's entry stays where it is; loading ends the environment's say over the size.
    othersEntry_ = set_curterm(nullptr);
  }
  void TearDown() override {
    unloadTerminfo();
    set_curterm(othersEntry_);
    use_env(TRUE);
    close(descriptor_);
    const char* names[] = {"TERM", "TERMINFO"};
    for (int i = 0; i < 2; ++i) {
      if (saved_[i])
        setenv(names[i], saved_[i]->c_str(), 1);
      else
        unsetenv(names[i]);
    }
  }

  bool load(const char* type) {
    setenv("TERM", type, 1);
    return loadTerminfo(descriptor_);
  }

  static std::string folder_;
  std::vector<std::optional<std::string>> saved_;
  int descriptor_ = -1;
  TERMINAL* othersEntry_ = nullptr;
};
std::string Terminfo::folder_;

TEST_F(Terminfo, AnsiEntryWithPadding) {
  ASSERT_TRUE(load("tabtest-ansi"));
  EXPECT_EQ(modesOffBytes(), "\033[0m\033[?1l\033>\033[?25h");
  EXPECT_EQ(terminalResetBytes(), "\033[0m\033[?1l\033>\033[?25h\r\n");
  EXPECT_EQ(keypadTransmitBytes(), "\033[?1h\033=");
  EXPECT_TRUE(canPlaceCursor());
  EXPECT_EQ(cursorMoveBytes(0, 0), "\033[1;1H");
  EXPECT_EQ(cursorMoveBytes(24, 79), "\033[25;80H");
  EXPECT_EQ(bellBytes(), "\a");
  EXPECT_EQ(colourCount(), 16);
  EXPECT_EQ(terminfoRows(), 30);
  EXPECT_EQ(terminfoColumns(), 100);
  EXPECT_EQ(foregroundBytes(3), "\033[33m");
  EXPECT_EQ(backgroundBytes(6), "\033[46m");

  PainterStrings strings = painterStrings();
  EXPECT_EQ(strings.normal, "\033[0m");
  // Padding is cut wherever it stands; a "$" that starts no complete padding stays.
  EXPECT_EQ(strings.bold, "\033[1m");
  EXPECT_EQ(strings.reverse, "\033[7m");
  EXPECT_EQ(strings.dim, "\033[2m$<3");
  EXPECT_EQ(strings.invisible, "\033[8m$");
  EXPECT_EQ(strings.clearScreen, "\033[H\033[J");
  EXPECT_EQ(strings.clearToLineEnd, "\033[K");
  EXPECT_TRUE(strings.backgroundColourErase);
  EXPECT_TRUE(strings.autoMargins);
  EXPECT_TRUE(strings.newlineGlitch);
  EXPECT_TRUE(strings.ansiCursorMoves);
  EXPECT_TRUE(strings.ansiRepeat);
  EXPECT_TRUE(strings.ansiErase);
  EXPECT_TRUE(strings.plainNewLine);
}

// Strings that differ from the ANSI forms, if only by padding, turn the shortcuts off; a missing
// capability gives empty bytes, and the flash stands in for a missing bell.
TEST_F(Terminfo, PlainEntryLacksTheShortcuts) {
  ASSERT_TRUE(load("tabtest-plain"));
  EXPECT_EQ(modesOffBytes(), "\033[?25h");
  EXPECT_EQ(keypadTransmitBytes(), "");
  EXPECT_EQ(cursorMoveBytes(2, 7), "\033[3;8H");
  EXPECT_EQ(bellBytes(), "\033g");
  EXPECT_EQ(colourCount(), 0) << "a foreground colour without a background one";
  EXPECT_EQ(foregroundBytes(2), "\033[32m");
  EXPECT_EQ(backgroundBytes(2), "");
  EXPECT_EQ(terminfoRows(), 0);
  EXPECT_EQ(terminfoColumns(), 0);

  PainterStrings strings = painterStrings();
  EXPECT_EQ(strings.normal, "");
  EXPECT_EQ(strings.bold, "");
  EXPECT_EQ(strings.reverse, "\033[7mx>") << "an empty padding, then text";
  EXPECT_EQ(strings.clearScreen, "");
  EXPECT_FALSE(strings.backgroundColourErase);
  EXPECT_FALSE(strings.autoMargins);
  EXPECT_FALSE(strings.newlineGlitch);
  EXPECT_FALSE(strings.ansiCursorMoves);
  EXPECT_FALSE(strings.ansiRepeat);
  EXPECT_FALSE(strings.ansiErase);
  EXPECT_FALSE(strings.plainNewLine);
}

TEST_F(Terminfo, BareEntriesAndCounts) {
  ASSERT_TRUE(load("tabtest-bare"));
  EXPECT_FALSE(canPlaceCursor());
  EXPECT_EQ(cursorMoveBytes(1, 1), "");
  EXPECT_EQ(bellBytes(), "") << "neither a bell nor a flash";
  EXPECT_EQ(colourCount(), 0) << "a background colour without a foreground one";
  EXPECT_EQ(foregroundBytes(1), "");
  EXPECT_EQ(terminfoRows(), 1);
  EXPECT_EQ(modesOffBytes(), "");
  EXPECT_EQ(terminalResetBytes(), "\r\n");
  EXPECT_FALSE(painterStrings().ansiCursorMoves);
  unloadTerminfo();

  ASSERT_TRUE(load("tabtest-one"));
  EXPECT_EQ(colourCount(), 1);
  EXPECT_EQ(terminfoColumns(), 1);
  unloadTerminfo();

  ASSERT_TRUE(load("tabtest-uncounted"));
  EXPECT_EQ(colourCount(), 0);
  PainterStrings strings = painterStrings();
  EXPECT_FALSE(strings.ansiCursorMoves) << "a cursor address alone";
  EXPECT_FALSE(strings.ansiRepeat);
}

// Without an entry (none loaded, one unloaded, or an unknown TERM) everything is empty, and the
// bell is BEL.
TEST_F(Terminfo, WithoutAnEntry) {
  auto expectNothing = [](const char* when) {
    EXPECT_EQ(modesOffBytes(), "") << when;
    EXPECT_EQ(keypadTransmitBytes(), "") << when;
    EXPECT_FALSE(canPlaceCursor()) << when;
    EXPECT_EQ(cursorMoveBytes(0, 0), "") << when;
    EXPECT_EQ(bellBytes(), "\a") << when;
    EXPECT_EQ(colourCount(), 0) << when;
    EXPECT_EQ(terminfoRows(), 0) << when;
    EXPECT_EQ(terminfoColumns(), 0) << when;
    EXPECT_EQ(foregroundBytes(1), "") << when;
    EXPECT_EQ(backgroundBytes(1), "") << when;
    PainterStrings strings = painterStrings();
    EXPECT_EQ(strings.normal, "") << when;
    EXPECT_FALSE(strings.autoMargins) << when;
    EXPECT_FALSE(strings.ansiCursorMoves) << when;
  };
  expectNothing("before any entry");
  ASSERT_TRUE(load("tabtest-ansi"));
  unloadTerminfo();
  expectNothing("after unloading");
  EXPECT_FALSE(load("tabtest-none-such"));
  expectNothing("for an unknown terminal");
  unsetenv("TERM");
  EXPECT_FALSE(loadTerminfo(descriptor_));
  expectNothing("without TERM");
  EXPECT_FALSE(load("tabtest-paper")) << "a hardcopy terminal";
}

TEST(TerminfoStrings, WhatCountsAsACapability) {
  EXPECT_FALSE(isCapability(nullptr));
  EXPECT_FALSE(isCapability(reinterpret_cast<char*>(-1)));
  EXPECT_FALSE(isCapability(""));
  EXPECT_TRUE(isCapability("\033"));
}

// The decoder learns the entry's key strings of two bytes and more that start with Esc; single
// bytes are left to the character rules, and the fixed table keeps its own meanings.
TEST_F(Terminfo, DecoderLearnsTheEntrysKeys) {
  ASSERT_TRUE(load("tabtest-ansi"));
  KeyDecoder decoder;
  decoder.learnTerminfoKeys();
  auto start = KeyDecoder::Clock::time_point{} + std::chrono::hours(1);
  auto keysOf = [&](const std::string& bytes) {
    decoder.feed(bytes, start);
    std::vector<KeyPress> keys;
    while (auto key = decoder.next(start + DEFAULT_ESCAPE_DELAY)) keys.push_back(*key);
    start += std::chrono::seconds(1);
    return keys;
  };
  using Keys = std::vector<KeyPress>;
  const KeyPress F1 = KeyPress::ofScan(scanCodes::F1);
  EXPECT_EQ(keysOf("\033[M"), Keys{KeyPress::ofScan(F1.code + 4)});
  EXPECT_EQ(keysOf("\033X"), Keys{KeyPress::ofScan(F1.code + 6)});
  EXPECT_EQ(keysOf("\033[[[Q"), Keys{KeyPress::ofScan(F1.code + 7)});
  EXPECT_EQ(keysOf("\033[25;1;2~"), Keys{KeyPress::ofScan(F1.code + 8)});
  EXPECT_EQ(keysOf("\033[5C"), Keys{KeyPress::ofScan(scanCodes::CTRL_RIGHT)});
  EXPECT_EQ(keysOf("\033OA"), Keys{KeyPress::ofScan(scanCodes::UP)});
  EXPECT_EQ(keysOf("\033"), Keys{KeyPress::ofCharacter(keyCodes::ESCAPE)});
  EXPECT_EQ(keysOf("\x7F\x08"), (Keys{KeyPress::ofCharacter(keyCodes::BACKSPACE),
                                      KeyPress::ofCharacter(keyCodes::BACKSPACE)}));
  EXPECT_EQ(keysOf("\033Oq"), Keys{KeyPress::ofCharacter('1')}) << "keypad 1, not End";
  // A key string that begins a longer one is decided by the bytes after it.
  EXPECT_EQ(keysOf("\033[2~"), Keys{KeyPress::ofScan(scanCodes::INSERT)});
  EXPECT_EQ(keysOf("\033[2"), Keys{KeyPress::ofScan(F1.code + 5)});
  EXPECT_EQ(keysOf("\033[2x"), (Keys{KeyPress::ofScan(F1.code + 5), KeyPress::ofCharacter('x')}));

  KeyDecoder unlearned;
  unlearned.feed("\033X\033[M", start);
  std::vector<KeyPress> keys;
  while (auto key = unlearned.next(start)) keys.push_back(*key);
  EXPECT_EQ(keys, (Keys{KeyPress::ofCharacter(keyCodes::ESCAPE), KeyPress::ofCharacter('X'),
                        KeyPress::ofScan(scanCodes::UNKNOWN)}));
}

// Each key terminfo names, sent as a string no fixed table knows, arrives as its PC key; the
// extended keys the sheet ignores still carry the PC's scan codes.
TEST_F(Terminfo, EveryTerminfoKeyArrivesAsItsPcKey) {
  ASSERT_TRUE(load("tabtest-keys"));
  KeyDecoder decoder;
  decoder.learnTerminfoKeys();
  auto scan = [](int code) { return KeyPress::ofScan(static_cast<unsigned char>(code)); };
  const KeyPress expected[] = {
      scan(scanCodes::UP),
      scan(scanCodes::DOWN),
      scan(scanCodes::LEFT),
      scan(scanCodes::RIGHT),
      scan(scanCodes::HOME),
      scan(scanCodes::HOME),
      scan(scanCodes::END),
      scan(scanCodes::END),
      scan(scanCodes::PAGE_UP),
      scan(scanCodes::PAGE_UP),
      scan(scanCodes::PAGE_DOWN),
      scan(scanCodes::PAGE_DOWN),
      scan(0x4C),
      scan(scanCodes::INSERT),
      scan(scanCodes::DELETE),
      scan(15),
      KeyPress::ofCharacter(keyCodes::ENTER),
      KeyPress::ofCharacter(keyCodes::BACKSPACE),
      scan(0x3B),
      scan(0x3C),
      scan(0x3D),
      scan(0x3E),
      scan(0x3F),
      scan(0x40),
      scan(0x41),
      scan(0x42),
      scan(0x43),
      scan(0x44),
      scan(0x85),
      scan(0x86),
      scan(scanCodes::CTRL_LEFT),
      scan(scanCodes::CTRL_RIGHT),
      scan(0x77),
      scan(0x75),
      scan(0x84),
      scan(0x76),
  };
  auto at = KeyDecoder::Clock::time_point{} + std::chrono::hours(1);
  int number = 101;
  for (const KeyPress& key : expected) {
    decoder.feed("\033[" + std::to_string(number) + "~", at);
    EXPECT_EQ(decoder.next(at), key) << "the key sent as ESC [ " << number << " ~";
    EXPECT_FALSE(decoder.next(at).has_value());
    ++number;
  }
}

}  // namespace
}  // namespace tabulon
