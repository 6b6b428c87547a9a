// The terminal platform: the set-up from terminfo and termios, the shadow text page and when it is
// painted, the key wait, the resize handling, the suspend key and the orderly hand-back.
#include "host/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <thread>
#include <vector>

#include "host/cp437.h"
#include "host/locale_text.h"
#include "host/terminal_caps.h"
#include "host/terminal_mode.h"
#include "host/terminal_signals.h"

namespace tabulon {

namespace {

// During long work the screen is brought up to date at most this often.
constexpr auto FLUSH_INTERVAL = std::chrono::milliseconds(50);
// During long work the keyboard is looked at for End at most this often: a look costs a system
// call, many times the work on one cell.
constexpr auto END_POLL_INTERVAL = std::chrono::milliseconds(1);
// The clock that decides those looks is read about this often.
constexpr auto CLOCK_READ_AIM = std::chrono::microseconds(250);
// Where the lock states can be read, a waiting program looks at them this often.
constexpr auto LOCK_CHECK_INTERVAL = std::chrono::milliseconds(250);
// The longest a wait for a FIFO or a device goes without a look at End; the keys and the end
// signals wake it at once.
constexpr auto DESCRIPTOR_WAIT_BOUND = std::chrono::milliseconds(50);
// The sheet needs 80 columns and 24 rows; the 25th holds the status line.
constexpr int LEAST_ROWS = SCREEN_ROWS - 1;
constexpr const char* TOO_SMALL_MESSAGE =
    "Tabulon needs a terminal of at least 80x24. Please enlarge it, or press Ctrl+C to quit.";
constexpr KeyPress QUIT_KEY{false, 3};  // Ctrl+C, which arrives as a byte in raw mode
constexpr KeyPress END_KEY{true, scanCodes::END};

// The quit key of the request to enlarge the terminal ends the run as SIGINT would.
[[noreturn]] void quitKeyPressed() {
  terminalSignals::holdEndSignals();
  throw EndRequest{EndRequest::Cause::SIGNAL, SIGINT};
}

void writeToTerminal(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t now = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (now > 0) {
      written += static_cast<std::size_t>(now);
    } else if (now == 0 || errno != EINTR || terminalSignals::endSignalsHeld()) {
      // A terminal that went away: the next key wait or poll ends the run. A write to a
      // terminal that takes no more is given up at the first end signal, so that the
      // emergency copy never waits for it.
      if (now < 0 && errno == EIO) terminalSignals::noteTerminalLost();
      return;
    }
  }
}

// The text broken into lines of at most `width` characters at blanks (a longer word is cut).
std::vector<std::string> wrapped(std::string_view text, int width) {
  auto room = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  auto add = [&](std::string_view piece) {
    if (line.empty()) {
      line = piece;
    } else if (line.size() + 1 + piece.size() <= room) {
      line += ' ';
      line += piece;
    } else {
      lines.push_back(line);
      line = piece;
    }
  };
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = std::min(text.find(' ', at), text.size());
    for (std::string_view word = text.substr(at, end - at); !word.empty();) {
      add(word.substr(0, room));
      word.remove_prefix(std::min(room, word.size()));
    }
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

TerminalPlatform::TerminalPlatform()
    : input_(STDIN_FILENO), mode_(STDIN_FILENO), pollPace_(CLOCK_READ_AIM) {
  utf8_ = chooseCharacterLocale();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  const char* type = std::getenv("TERM");
  std::string typeName = type ? type : "(TERM is not set)";
  if (!loadTerminfo(STDOUT_FILENO)) {
    throw TerminalUnavailable("cannot use the terminal type " + typeName);
  }
  if (!canPlaceCursor()) {
    unloadTerminfo();
    throw TerminalUnavailable("the terminal type " + typeName + " cannot place the cursor");
  }
  terminalSignals::watchForEndRequests();
  colours_.start(!noColourRequested(std::getenv("NO_COLOR")));
  input_.decoder().learnTerminfoKeys();
  input_.decoder().setUtf8(utf8_);
  input_.decoder().setEscapeDelay(escapeDelayFrom(std::getenv("ESCDELAY")));
  if (auto suspend = mode_.suspendCharacter()) suspendKey_ = KeyPress::ofCharacter(*suspend);
  for (int byte = 0; byte < 256; ++byte) {
    auto character = static_cast<unsigned char>(byte);
    wchar_t glyph = static_cast<wchar_t>(cp437ToUnicode(character));
    glyphs_[byte] = utf8_ && wcwidth(glyph) == 1 ? glyph : cp437ToAscii(character);
  }
  bell_ = bellBytes();
  terminalSignals::guardAgainstCrashes(mode_.saved(), terminalResetBytes());
  painter_.start(colours_, glyphs_, utf8_);
  rows_ = terminfoRows() > 0 ? terminfoRows() : rows_;
  columns_ = terminfoColumns() > 0 ? terminfoColumns() : columns_;
  open_ = true;
  // The sheet is drawn on the terminal's own screen, not on an alternate one, so that it stays
  // there once the program ends. The painter paints the first screen at the first flush.
  setUpTerminal();
  shadow_.clear();
  readTerminalSize();
  followTerminalSize();
}

TerminalPlatform::~TerminalPlatform() {
  close(true);
}

void TerminalPlatform::setUpTerminal() {
  mode_.enterRaw();
  writeToTerminal(keypadTransmitBytes());
}

void TerminalPlatform::handBack(bool belowSheet) {
  painter_.forget();
  std::string bytes = modesOffBytes();
  if (belowSheet || tooSmall_) {
    bytes += cursorMoveBytes((tooSmall_ ? rows_ : shownRows_) - 1, 0) + "\r\n";
  } else {
    bytes += cursorMoveBytes(std::min(shadow_.cursorRow(), shownRows_) - 1,
                             std::min(shadow_.cursorColumn(), SCREEN_COLS) - 1);
  }
  writeToTerminal(bytes);
  mode_.restore();
}

void TerminalPlatform::close(bool belowSheet) {
  if (!open_) return;
  if (!belowSheet) flush();
  open_ = false;
  handBack(belowSheet);
  unloadTerminfo();
  terminalSignals::stopWatching();
}

// The terminal goes back to the shell as at the end, the process group stops, and once it is
// continued the terminal is set up again and shows the screen as it was.
void TerminalPlatform::suspend() {
  if (stopIgnored()) return;
  handBack(true);
  stopAsJob();
  setUpTerminal();
  readTerminalSize();
  followTerminalSize();
  flush();
}

bool TerminalPlatform::suspendWhenAsked() {
  if (terminalSignals::takeContinue()) {
    // Continued after a stop the program did not make itself (kill -STOP): whoever had the
    // terminal meanwhile left it in their modes, perhaps at another size, and on another screen.
    setUpTerminal();
    followResize();
  }
  bool asked = terminalSignals::takeStopRequest();
  if (suspendKey_ && input_.take(*suspendKey_)) asked = true;
  if (!asked) return false;
  suspend();
  terminalSignals::takeContinue();  // the continue that ended this stop
  return true;
}

void TerminalPlatform::clearScreen() {
  shadow_.clear();
  painter_.markAllChanged();
}

void TerminalPlatform::writeText(std::string_view cp437) {
  const int row = shadow_.cursorRow();
  const int first = shadow_.cursorColumn();
  shadow_.write(cp437, [](int, int) {});
  painter_.markChanged(row, first, shadow_.cursorColumn() - 1);
}

void TerminalPlatform::setCellAttributes(int row, int column, int count, int attribute) {
  if (shadow_.setCellAttributes(row, column, count, attribute)) {
    painter_.markChanged(row, column, column + count - 1);
  }
}

void TerminalPlatform::beep() {
  if (open_) bellPending_ = true;
}

void TerminalPlatform::ringBell() {
  if (!open_ || !bellPending_) return;
  bellPending_ = false;
  writeToTerminal(bell_);
}

void TerminalPlatform::pause(Pause which) {
  flush();
  auto length = which == Pause::SIZE_MESSAGE ? std::chrono::milliseconds(400)
                                             : std::chrono::milliseconds(300);
  ringBell();
  std::this_thread::sleep_for(length);
}

// The page goes out as one write of the bytes that change it; while the terminal is too small,
// the request to enlarge it is shown once.
void TerminalPlatform::flush() {
  working_ = false;
  if (!open_) return;
  if (tooSmall_) {
    writeToTerminal(tooSmallScreen_);
    tooSmallScreen_.clear();
    return;
  }
  writeToTerminal(painter_.paint(shadow_));
}

// During long work the screen is brought up to date at a bounded rate, counted from the first
// poll after the last flush, so that work shorter than the interval reaches the terminal whole
// when the program waits again.
void TerminalPlatform::flushNowAndThen(std::chrono::steady_clock::time_point now) {
  if (!working_) {
    working_ = true;
    workStarted_ = now;
  } else if (now - workStarted_ >= FLUSH_INTERVAL) {
    flush();
  }
}

// The real size, even where stale COLUMNS and LINES are exported; terminfo's where the terminal
// reports none (a serial line that says 0 x 0), or the last one known.
void TerminalPlatform::readTerminalSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
}

void TerminalPlatform::followTerminalSize() {
  tooSmall_ = rows_ < LEAST_ROWS || columns_ < SCREEN_COLS;
  shownRows_ = std::min(rows_, SCREEN_ROWS);
  painter_.setTerminalSize(rows_, columns_);
  // Whatever the terminal shows now, the next update clears and paints all of it.
  painter_.forget();
  tooSmallScreen_.clear();
  if (tooSmall_) {
    std::vector<std::string> lines = wrapped(TOO_SMALL_MESSAGE, columns_);
    lines.resize(std::min(lines.size(), static_cast<std::size_t>(rows_)));
    tooSmallScreen_ = painter_.paintLines(lines);
  }
}

void TerminalPlatform::followResize() {
  readTerminalSize();
  followTerminalSize();
  flush();
}

LockStates TerminalPlatform::lockStates() {
  shownLocks_ = locks_.read();
  return shownLocks_;
}

// The next key for the sheet. While the terminal is too small for it, keys wait, but for the
// quit key, which ends the run as QUIT does.
std::optional<KeyPress> TerminalPlatform::nextKeyForSheet() {
  while (suspendWhenAsked()) {
  }
  if (!tooSmall_) return input_.takeKey();
  if (input_.take(QUIT_KEY)) quitKeyPressed();
  return std::nullopt;
}

std::optional<KeyPress> TerminalPlatform::waitKey() {
  checkEndSignal();
  waitShown_ = false;
  if (!open_) return std::nullopt;
  using Wake = TerminalInput::Wake;
  using Clock = TerminalInput::Clock;
  // Keys typed ahead are answered before the screen is brought up to date.
  if (auto key = nextKeyForSheet()) return key;
  if (input_.readWaiting() == Wake::RESIZE) {
    followResize();
    return std::nullopt;
  }
  if (auto key = nextKeyForSheet()) return key;
  flush();
  ringBell();
  auto lockCheck = Clock::now() + LOCK_CHECK_INTERVAL;
  for (;;) {
    // Asleep until a key, a resize or a signal comes; awake now and then only to decide held
    // bytes (a lone Esc) or to look at lock states that can be read.
    std::optional<Clock::time_point> wakeAt = input_.decisionTime();
    if (locks_.canRead()) wakeAt = std::min(wakeAt.value_or(lockCheck), lockCheck);
    std::optional<std::chrono::milliseconds> limit;
    if (wakeAt) {
      limit = std::max(std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - Clock::now()),
                       std::chrono::milliseconds(0));
    }
    if (input_.wait(limit) == Wake::RESIZE) {
      followResize();
      return std::nullopt;
    }
    if (auto key = nextKeyForSheet()) return key;
    if (locks_.canRead() && Clock::now() >= lockCheck) {
      LockStates now = locks_.read();
      if (now.capsLock != shownLocks_.capsLock || now.numLock != shownLocks_.numLock) {
        return std::nullopt;
      }
      lockCheck = Clock::now() + LOCK_CHECK_INTERVAL;
    }
  }
}

std::optional<KeyPress> TerminalPlatform::pollKey() {
  // A clock read costs more than the work on one cell; once calls come fast, most skip it, and
  // an end signal is seen at the next one that reads it.
  if (working_ && !pollPace_.due()) return std::nullopt;
  return lookAtKeyboardNowAndThen();
}

std::optional<KeyPress> TerminalPlatform::lookAtKeyboardNowAndThen() {
  checkEndSignal();
  auto now = std::chrono::steady_clock::now();
  if (working_) {
    pollPace_.read(now);
  } else {
    pollPace_.restart(now);  // the first poll of new work
  }
  std::optional<KeyPress> key;
  if (open_ && now - lastEndPoll_ >= END_POLL_INTERVAL) {
    lastEndPoll_ = now;
    answerKeysDuringWork(input_.readWaiting());
    // Only End is taken here; every other key stays queued for the next wait.
    if (input_.take(END_KEY)) key = END_KEY;
  }
  flushNowAndThen(now);
  return key;
}

void TerminalPlatform::answerKeysDuringWork(TerminalInput::Wake wake) {
  if (wake == TerminalInput::Wake::RESIZE) followResize();
  while (suspendWhenAsked()) {
  }
  if (tooSmall_ && input_.take(QUIT_KEY)) quitKeyPressed();
}

Readiness TerminalPlatform::waitForDescriptor(int descriptor, short events, bool endStops) {
  if (!open_) return HostServices::waitForDescriptor(descriptor, events, endStops);
  // The first wait since the last key shows the screen at once: the message of the command that
  // waits, not the last question; later waits repaint at the bounded rate.
  if (!waitShown_) {
    flush();
    waitShown_ = true;
  }
  flushNowAndThen(std::chrono::steady_clock::now());
  bool ready = false;
  answerKeysDuringWork(input_.waitBeside(descriptor, events, DESCRIPTOR_WAIT_BOUND, &ready));
  if (endStops && input_.take(END_KEY)) return Readiness::STOP;
  return ready ? Readiness::READY : Readiness::NOT_YET;
}

}  // namespace tabulon
