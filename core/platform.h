// The boundary between the sheet and the machine it runs on. Above it everything speaks PC text
// mode: rows 1-25, columns 1-80, CP437 bytes, attributes fg + 16 * bg, and keys as the PC
// delivers them. One implementation drives a real terminal; tests use an in-memory fake.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;

// PC text attributes used by the sheet.
namespace attributes {
constexpr int NORMAL = 7;            // light grey on black
constexpr int TITLE_BOX = 9;         // light blue on black
constexpr int MENU = 9;              // light blue on black
constexpr int HELP_TEXT = 11;        // light cyan on black
constexpr int PROMPT_YELLOW = 14;    // yellow on black
constexpr int COMPUTED = 15;         // white on black
constexpr int STATUS = 14 + 16 * 1;  // yellow on blue
constexpr int HIGHLIGHT = 112;       // black on light grey
}  // namespace attributes

// Scan-code characters of the extended keys the sheet knows.
namespace scanCodes {
constexpr unsigned char UP = 'H';
constexpr unsigned char DOWN = 'P';
constexpr unsigned char LEFT = 'K';
constexpr unsigned char RIGHT = 'M';
constexpr unsigned char HOME = 'G';
constexpr unsigned char END = 'O';
constexpr unsigned char PAGE_UP = 'I';
constexpr unsigned char PAGE_DOWN = 'Q';
constexpr unsigned char CTRL_LEFT = 's';
constexpr unsigned char CTRL_RIGHT = 't';
constexpr unsigned char INSERT = 'R';
constexpr unsigned char DELETE = 'S';
constexpr unsigned char F1 = ';';        // F1..F10 are ';' to 'D'
constexpr unsigned char UNKNOWN = 0xFF;  // any other extended key: ignored by the sheet
// A typed character that has no CP437 code: refused with the beep where text is typed.
constexpr unsigned char UNMAPPED = 0xFE;
}  // namespace scanCodes

namespace keyCodes {
constexpr unsigned char BACKSPACE = 8;
constexpr unsigned char TAB = 9;
constexpr unsigned char ENTER = 13;
constexpr unsigned char ESCAPE = 27;
}  // namespace keyCodes

// One key press: a character, or an extended key (NUL followed by its scan-code character).
struct KeyPress {
  bool extended = false;
  unsigned char code = 0;  // the CP437 character, or the scan code of an extended key

  // The first character as the PC delivers it: NUL for an extended key.
  unsigned char first() const { return extended ? 0 : code; }
  // The first character with bit 5 cleared, so that a lower-case letter reads as its capital.
  char capital() const { return static_cast<char>(first() & ~0x20); }
  bool is(unsigned char character) const { return !extended && code == character; }
  bool isExtended(unsigned char scan) const { return extended && code == scan; }
  bool operator==(const KeyPress&) const = default;
};

struct LockStates {
  bool capsLock = false;
  bool numLock = false;
};

struct ClockReading {
  int hour = 0, minute = 0, second = 0;  // 24-hour clock
  int month = 1, day = 1, year = 2000;   // year in full
};

// The short pauses that let a message be read.
enum class Pause {
  SIZE_MESSAGE,  // after the sheet-size warning
  OUT_OF_RANGE,  // after "...OUT OF RANGE"
};

// A sequential file or print destination open for writing. Faults are raised as RunFault.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void close() = 0;  // flushes; further writes are not allowed
};

// A sequential file open for reading. Faults are raised as RunFault.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The next byte, or nullopt at the end of the file (the byte 26 also ends it).
  virtual std::optional<unsigned char> readByte() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Text console.
  virtual void clearScreen() = 0;  // every cell blank in the current attribute, cursor at 1,1
  virtual void setAttribute(int attribute) = 0;
  virtual int currentAttribute() const = 0;
  virtual void placeCursor(int row, int column) = 0;
  virtual void writeText(std::string_view cp437) = 0;  // stops at column 80 of the row
  void writeBlanks(int count);                         // a write of `count` blanks
  virtual void newLine() = 0;
  virtual void setCellAttribute(int row, int column, int attribute) = 0;  // character stays
  // The next update repaints the whole real screen, whatever else was written on it; a page
  // that nothing else writes to needs nothing.
  virtual void repaintTerminal() {}
  virtual void beep() = 0;
  virtual void pause(Pause which) = 0;

  // Keyboard.
  virtual std::optional<KeyPress> pollKey() = 0;  // returns at once
  // Waits a short while for a key; returns nullopt when none came, so that the caller can
  // refresh the status line. Never spins.
  virtual std::optional<KeyPress> waitKey() = 0;
  virtual LockStates lockStates() = 0;

  // Clock.
  virtual ClockReading clock() = 0;

  // Sequential files and the print device.
  virtual std::unique_ptr<OutputFile> createFile(const std::string& name) = 0;
  virtual std::unique_ptr<InputFile> openFile(const std::string& name) = 0;
  virtual std::unique_ptr<OutputFile> openPrinter(const std::string& device, int lineWidth) = 0;
};

// The active platform, chosen once at program entry.
Platform& platform();
void setPlatform(Platform& active);

// Reads keys until one comes, without refreshing anything in between.
KeyPress waitForAnyKey();

}  // namespace tabulon
