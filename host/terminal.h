// The platform on a real terminal, described by terminfo and set up with termios: the PC text
// page mirrored on the terminal, keys decoded to PC keys, the terminal handed back in good order
// on every way out, and handed to the shell and back again for the suspend key.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/platform.h"
#include "core/screen_buffer.h"
#include "host/host_services.h"
#include "host/lock_keys.h"
#include "host/poll_pace.h"
#include "host/terminal_colours.h"
#include "host/terminal_input.h"
#include "host/terminal_mode.h"
#include "host/terminal_painter.h"

namespace tabulon {

// The terminal could not be set up (no terminal, unknown TERM).
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TerminalPlatform : public HostServices {
 public:
  TerminalPlatform();
  ~TerminalPlatform() override;
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  // Hands the terminal back. The sheet stays on screen with the cursor where the program last
  // put it, as after QUIT; after a signal or hang-up pass `belowSheet` to let the shell go on
  // from a fresh line below the sheet instead. Safe to call more than once.
  void close(bool belowSheet = false);

  // Text console.
  void clearScreen() override;
  void setAttribute(int attribute) override { shadow_.setAttribute(attribute); }
  int currentAttribute() const override { return shadow_.attribute(); }
  void placeCursor(int row, int column) override { shadow_.placeCursor(row, column); }
  void writeText(std::string_view cp437) override;
  void newLine() override { shadow_.newLine(); }
  void setCellAttribute(int row, int column, int attribute) override {
    setCellAttributes(row, column, 1, attribute);
  }
  void setCellAttributes(int row, int column, int count, int attribute) override;
  void repaintTerminal() override { painter_.forget(); }
  const ScreenBuffer* page() const override { return &shadow_; }
  void showScreenNow() override { flush(); }
  void beep() override;
  void pause(Pause which) override;

  // Keyboard.
  std::optional<KeyPress> pollKey() override;
  std::optional<KeyPress> waitKey() override;
  LockStates lockStates() override;
  // The clock, files and the print device are the host's (HostServices).

 protected:
  // Watches the keyboard beside the descriptor: keys typed stay queued, but for End when
  // `endStops`.
  Readiness waitForDescriptor(int descriptor, short events, bool endStops) override;

 private:
  void flush();
  void flushNowAndThen(std::chrono::steady_clock::time_point now);
  // The part of a poll that reads the clock, kept out of line so that the calls that skip it
  // cost only a few instructions.
  [[gnu::noinline]] std::optional<KeyPress> lookAtKeyboardNowAndThen();
  // After keys were read during work: a resize followed, the suspend key and the quit key of a
  // terminal too small answered.
  void answerKeysDuringWork(TerminalInput::Wake wake);
  void setUpTerminal();
  // Normal modes and the cursor below the sheet, or where the program had it.
  void handBack(bool belowSheet);
  void readTerminalSize();
  void followTerminalSize();
  void followResize();
  std::optional<KeyPress> nextKeyForSheet();
  // Stops for the shell when a suspend key was typed (it is taken out of the keys) or a stop
  // signal came; true then. Sets the terminal up again after a continue from another stop.
  bool suspendWhenAsked();
  void suspend();
  void ringBell();

  ScreenBuffer shadow_;
  TerminalPainter painter_;
  bool working_ = false;  // polled since the last flush
  // A wait for a file's descriptor has shown the screen since the last wait for a key.
  bool waitShown_ = false;
  TerminalColours colours_;
  TerminalInput input_;
  TerminalMode mode_;
  std::optional<KeyPress> suspendKey_;
  LockKeyReader locks_;
  LockStates shownLocks_;
  wchar_t glyphs_[256] = {};
  bool utf8_ = false;
  bool open_ = false;
  bool tooSmall_ = false;
  int rows_ = SCREEN_ROWS, columns_ = SCREEN_COLS;  // the terminal's size
  int shownRows_ = SCREEN_ROWS;                     // 24 on a terminal of 24 rows: no status line
  std::string tooSmallScreen_;  // the request to enlarge the terminal, until it is shown
  bool bellPending_ = false;    // one bell per screen update, however many beeps
  std::string bell_;
  std::chrono::steady_clock::time_point workStarted_{};
  std::chrono::steady_clock::time_point lastEndPoll_{};
  PollPace pollPace_;
};

}  // namespace tabulon
