// The terminal platform: the shadow text page and when it is painted, the key wait, the resize
// handling and the orderly hand-back of the terminal.
#include "host/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <thread>
#include <vector>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "host/cp437.h"
#include "host/locale_text.h"
#include "host/terminal_caps.h"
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
// The sheet needs 80 columns and 24 rows; the 25th holds the status line.
constexpr int LEAST_ROWS = SCREEN_ROWS - 1;
constexpr const char* TOO_SMALL_MESSAGE =
    "Tabulon needs a terminal of at least 80x24. Please enlarge it, or press Ctrl+C to quit.";
constexpr KeyPress QUIT_KEY{false, 3};  // Ctrl+C, which arrives as a byte in raw mode
constexpr KeyPress END_KEY{true, scanCodes::END};

void writeToTerminal(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t now = ::write(STDOUT_FILENO, bytes.data() + written, bytes.size() - written);
    if (now > 0) {
      written += static_cast<std::size_t>(now);
    } else if (now == 0 || errno != EINTR) {
      return;  // a terminal that went away: the key wait finds out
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

struct TerminalPlatform::Curses {
  SCREEN* screen = nullptr;
  WINDOW* input = nullptr;
};

TerminalPlatform::TerminalPlatform()
    : input_(STDIN_FILENO), curses_(std::make_unique<Curses>()), pollPace_(CLOCK_READ_AIM) {
  utf8_ = chooseCharacterLocale();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  haveSavedModes_ = tcgetattr(STDIN_FILENO, &savedModes_) == 0;
  terminalSignals::watchForEndRequests();
  // The real size, even where stale COLUMNS and LINES are exported: use_env(FALSE) alone would
  // take the size from terminfo.
  use_env(FALSE);
  use_tioctl(TRUE);
  curses_->screen = newterm(nullptr, stdout, stdin);
  const char* type = std::getenv("TERM");
  std::string typeName = type ? type : "(TERM is not set)";
  if (curses_->screen == nullptr) {
    terminalSignals::stopWatching();
    throw TerminalUnavailable("cannot use the terminal type " + typeName);
  }
  set_term(curses_->screen);
  if (!canPlaceCursor()) {
    endwin();
    delscreen(curses_->screen);
    curses_->screen = nullptr;
    terminalSignals::stopWatching();
    throw TerminalUnavailable("the terminal type " + typeName + " cannot place the cursor");
  }
  open_ = true;
  raw();
  noecho();
  nonl();
  // Keys are read here, not by curses: curses must not hold an update back for typed-ahead input.
  typeahead(-1);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curses_->input = newpad(1, 1);
  keypad(curses_->input, TRUE);
  meta(curses_->input, TRUE);
  colours_.start();
  input_.decoder().learnTerminfoKeys();
  input_.decoder().setUtf8(utf8_);
  input_.decoder().setEscapeDelay(escapeDelayFrom(std::getenv("ESCDELAY")));
  for (int byte = 0; byte < 256; ++byte) {
    auto character = static_cast<unsigned char>(byte);
    wchar_t glyph = static_cast<wchar_t>(cp437ToUnicode(character));
    glyphs_[byte] = utf8_ && wcwidth(glyph) == 1 ? glyph : cp437ToAscii(character);
  }
  terminalSignals::guardAgainstCrashes(haveSavedModes_ ? &savedModes_ : nullptr,
                                       terminalResetBytes());
  CursesLook normal = colours_.look(attributes::NORMAL);
  wbkgdset(stdscr, static_cast<chtype>(normal.attributes) | COLOR_PAIR(normal.pair) | ' ');
  // Curses switches to the alternate screen as it starts; switch back once its output is out, so
  // that the sheet stays on the terminal after the program ends. Curses draws nothing more: the
  // painter paints the first screen once, at the first flush.
  wrefresh(stdscr);
  painter_.start(colours_, glyphs_, utf8_);
  writeToTerminal(leaveAlternateScreenBytes());
  shadow_.clear();
  followTerminalSize();
}

TerminalPlatform::~TerminalPlatform() {
  close(true);
}

void TerminalPlatform::close(bool belowSheet) {
  if (!open_) return;
  if (!belowSheet) flush();
  writeToTerminal(painter_.handOver());
  open_ = false;
  int lastRow = (tooSmall_ ? LINES : shownRows_) - 1;
  endwin();
  // Curses ends by leaving the alternate screen, which puts the cursor back where it stood at
  // the start: move it where the program had it, or to a fresh line below the last row.
  if (belowSheet || tooSmall_) {
    writeToTerminal(cursorMoveBytes(lastRow, 0) + "\r\n");
  } else {
    writeToTerminal(cursorMoveBytes(std::min(shadow_.cursorRow(), shownRows_) - 1,
                                    std::min(shadow_.cursorColumn(), SCREEN_COLS) - 1));
  }
  delwin(curses_->input);
  delscreen(curses_->screen);
  curses_->input = nullptr;
  curses_->screen = nullptr;
  terminalSignals::stopWatching();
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

void TerminalPlatform::setCellAttribute(int row, int column, int attribute) {
  if (row < 1 || row > SCREEN_ROWS || column < 1 || column > SCREEN_COLS) return;
  shadow_.setCellAttribute(row, column, attribute);
  painter_.markChanged(row, column, column);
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
  ::beep();
}

void TerminalPlatform::pause(Pause which) {
  flush();
  auto length = which == Pause::SIZE_MESSAGE ? std::chrono::milliseconds(400)
                                             : std::chrono::milliseconds(300);
  ringBell();
  std::this_thread::sleep_for(length);
}

// The page goes out as one write of the bytes that change it; while the terminal is too small,
// curses shows the request to enlarge it.
void TerminalPlatform::flush() {
  working_ = false;
  if (!open_) return;
  if (tooSmall_) {
    wrefresh(stdscr);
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

void TerminalPlatform::followTerminalSize() {
  tooSmall_ = LINES < LEAST_ROWS || COLS < SCREEN_COLS;
  shownRows_ = std::min(LINES, SCREEN_ROWS);
  painter_.setTerminalSize(LINES, COLS);
  // Whatever the terminal shows now, the next update clears and paints all of it.
  if (tooSmall_) {
    writeToTerminal(painter_.handOver());
    werase(stdscr);
    CursesLook normal = colours_.look(attributes::NORMAL);
    wattr_set(stdscr, static_cast<attr_t>(normal.attributes), normal.pair, nullptr);
    int row = 0;
    for (const std::string& line : wrapped(TOO_SMALL_MESSAGE, COLS)) {
      if (row >= LINES) break;
      mvwaddnstr(stdscr, row++, 0, line.c_str(), COLS);
    }
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    clearok(stdscr, TRUE);
  } else {
    painter_.forget();
  }
}

void TerminalPlatform::followResize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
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
  if (!tooSmall_) return input_.takeKey();
  if (input_.take(QUIT_KEY)) throw EndRequest{EndRequest::Cause::QUIT_KEY, 0};
  return std::nullopt;
}

std::optional<KeyPress> TerminalPlatform::waitKey() {
  checkEndSignal();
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
  checkEndSignal();
  // A clock read costs more than the work on one cell; once calls come fast, most skip it.
  if (working_ && !pollPace_.due()) return std::nullopt;
  return lookAtKeyboardNowAndThen();
}

std::optional<KeyPress> TerminalPlatform::lookAtKeyboardNowAndThen() {
  auto now = std::chrono::steady_clock::now();
  if (working_) {
    pollPace_.read(now);
  } else {
    pollPace_.restart(now);  // the first poll of new work
  }
  std::optional<KeyPress> key;
  if (open_ && now - lastEndPoll_ >= END_POLL_INTERVAL) {
    lastEndPoll_ = now;
    if (input_.readWaiting() == TerminalInput::Wake::RESIZE) followResize();
    if (tooSmall_ && input_.take(QUIT_KEY)) throw EndRequest{EndRequest::Cause::QUIT_KEY, 0};
    // Only End is taken here; every other key stays queued for the next wait.
    if (input_.take(END_KEY)) key = END_KEY;
  }
  flushNowAndThen(now);
  return key;
}

}  // namespace tabulon
