// The platform on a real terminal through ncursesw: the PC text page mirrored on the terminal,
// keys decoded to PC keys, and the terminal handed back in good order on every way out.
#pragma once

#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/platform.h"
#include "core/screen_buffer.h"
#include "host/lock_keys.h"
#include "host/terminal_colours.h"
#include "host/terminal_keys.h"
#include "host/terminal_painter.h"

namespace tabulon {

// Thrown out of the key wait when the program has to end now: INT, TERM or HUP arrived, or the
// terminal hung up. It is no RunFault and no std::exception, so that nothing but the program entry
// catches it; the entry then closes the terminal.
struct TerminalClosed {};

// The terminal could not be set up (no terminal, unknown TERM).
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalPlatform : public Platform {
 public:
  TerminalPlatform();
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Hands the terminal back. The sheet stays on screen with the cursor where the program last
  // put it, as after QUIT; after a signal or hang-up pass `atBottom` to leave the cursor on the
  // last row instead. Safe to call more than once.
  void close(bool atBottom = false);

  // Text console.
  void clearScreen() override;
  void setAttribute(int attribute) override { shadow_.setAttribute(attribute); }
  int currentAttribute() const override { return shadow_.attribute(); }
  void placeCursor(int row, int column) override { shadow_.placeCursor(row, column); }
  void writeText(std::string_view cp437) override;
  void newLine() override { shadow_.newLine(); }
  void setCellAttribute(int row, int column, int attribute) override;
  void repaintTerminal() override { painter_.forget(); }
  void beep() override;
  void pause(Pause which) override;

  // Keyboard.
  std::optional<KeyPress> pollKey() override;
  std::optional<KeyPress> waitKey() override;
  LockStates lockStates() override { return locks_.read(); }

  // Clock.
  ClockReading clock() override;

  // Files and the print device.
  std::unique_ptr<OutputFile> createFile(const std::string& name) override;
  std::unique_ptr<InputFile> openFile(const std::string& name) override;
  std::unique_ptr<OutputFile> openPrinter(const std::string& device, int lineWidth) override;

 private:
  void flush();
  void flushNowAndThen();
  void checkStillOpen() const;
  std::optional<KeyPress> readKey(int timeoutMilliseconds);
  void followTerminalSize();
  bool inputWaiting() const;

  ScreenBuffer shadow_;
  TerminalPainter painter_;
  bool working_ = false;  // polled since the last flush
  TerminalColours colours_;
  KeyDecoder keys_;
  LockKeyReader locks_;
  wchar_t glyphs_[256] = {};
  bool utf8_ = false;
  bool open_ = false;
  bool tooSmall_ = false;
  bool inputMayBeHeld_ = false;  // curses may hold bytes of keys typed ahead
  int instantFailures_ = 0;
  termios savedModes_{};
  bool haveSavedModes_ = false;
  struct Curses;  // the curses screen and the pad keys are read through
  std::unique_ptr<Curses> curses_;
  std::chrono::steady_clock::time_point workStarted_{};
};

}  // namespace tabulon
