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

class ScreenBuffer;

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

  static constexpr KeyPress ofCharacter(unsigned char character) { return {false, character}; }
  static constexpr KeyPress ofScan(unsigned char scan) { return {true, scan}; }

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

// How a file is created for writing.
enum class WriteMode {
  IN_PLACE,  // the named file itself, created or emptied; a device or FIFO receives the bytes
  // A new file beside the name, renamed over it at close: a fault leaves an earlier file as it
  // was. Names that are no regular file, and files in a folder that takes no new file, are
  // written in place.
  REPLACE_SAFELY,
  NEW_ONLY,  // as REPLACE_SAFELY, but fault 58 when the name exists; never replaces a file
};

// A sequential file or print destination open for writing. Faults are raised as RunFault.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void close() = 0;  // flushes; further writes are not allowed
  // End was typed while a write waited for a slow reader: the rest of the text was dropped, and
  // what is written from now on is dropped too.
  virtual bool stoppedByEnd() const { return false; }
};

// A sequential file open for reading. Faults are raised as RunFault.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // The next byte, or nullopt at the end of the file (the byte 26 also ends it).
  virtual std::optional<unsigned char> readByte() = 0;
  // Up to `size` next bytes into `buffer`, fewer only at the end of the file (the byte 26 ends
  // it here too). The plain form reads byte by byte.
  virtual size_t readBytes(char* buffer, size_t size);
  // End was typed while a read waited for a slow writer: the file read as ended there.
  virtual bool stoppedByEnd() const { return false; }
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
  // The same for `count` cells of one row from `column`; the plain form sets them one by one.
  virtual void setCellAttributes(int row, int column, int count, int attribute);
  // The next update repaints the whole real screen, whatever else was written on it; a page
  // that nothing else writes to needs nothing.
  virtual void repaintTerminal() {}
  // The text page as written so far, for drawing that skips what the page already shows; null
  // where the platform keeps none.
  virtual const ScreenBuffer* page() const { return nullptr; }
  // Brings the real screen up to date now, before a call that may block for long, so that it
  // shows what is being done rather than the last question. Waits for a FIFO or a device that
  // the host's files do themselves show it at once.
  virtual void showScreenNow() {}
  virtual void beep() = 0;
  virtual void pause(Pause which) = 0;

  // Keyboard. Keys typed ahead are never lost: a key read by a poll waits, in order, for the
  // next waitKey; only End is taken by a poll.
  //
  // During long work: returns at once, End when it was typed since the last look, else nothing.
  // It may look at the keyboard less often than it is called (at most every millisecond or so).
  virtual std::optional<KeyPress> pollKey() = 0;
  // Brings the screen up to date and blocks until a key comes; returns nullopt early when what
  // the status line shows may have changed (a lock state, the terminal's size), so that the
  // caller can draw it again. Never spins.
  virtual std::optional<KeyPress> waitKey() = 0;
  virtual LockStates lockStates() = 0;

  // Clock.
  virtual ClockReading clock() = 0;

  // Sequential files and the print device.
  virtual std::unique_ptr<OutputFile> createFile(const std::string& name, WriteMode mode) = 0;
  virtual std::unique_ptr<InputFile> openFile(const std::string& name) = 0;
  virtual std::unique_ptr<OutputFile> openPrinter(const std::string& device, int lineWidth) = 0;
  // The user's home folder as a CP437 name, as every name above is; nullopt where there is none
  // or where its name has no CP437 form.
  virtual std::optional<std::string> homeFolder() { return std::nullopt; }
};

// Thrown out of a key wait or poll when the run has to end now: an end signal (INT, TERM, HUP,
// QUIT; the quit key of a terminal too small for the sheet counts as INT), or a terminal that
// went away. It is no RunFault and no std::exception, so that only program entry catches it.
struct EndRequest {
  enum class Cause { SIGNAL, HANG_UP } cause = Cause::SIGNAL;
  int signalNumber = 0;  // for SIGNAL
};

// The active platform, chosen once at program entry.
Platform& platform();
void setPlatform(Platform& active);

// Reads keys until one comes, without refreshing anything in between.
KeyPress waitForAnyKey();

}  // namespace tabulon
