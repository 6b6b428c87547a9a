// The terminal platform: the shadow text page and when it is painted, the key wait, the resize
// handling and the orderly hand-back of the terminal.
#include "host/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <thread>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "host/cp437.h"
#include "host/files.h"
#include "host/print_device.h"
#include "host/terminal_caps.h"
#include "host/terminal_signals.h"

namespace tabulon {

namespace {

constexpr int KEY_WAIT_MILLISECONDS = 100;
// During long work the screen is brought up to date at most this often.
constexpr auto FLUSH_INTERVAL = std::chrono::milliseconds(50);
constexpr int ESCAPE_DELAY_MILLISECONDS = 25;
constexpr const char* TOO_SMALL_MESSAGE =
    "Tabulon needs at least 80x25 - please enlarge the terminal";
// A key wait that keeps failing at once, without a signal, is a terminal that went away.
constexpr int INSTANT_FAILURES_FOR_HANG_UP = 50;
constexpr auto INSTANT = std::chrono::milliseconds(5);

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

bool codesetIs(std::initializer_list<const char*> names) {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  for (const char* name : names) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

// Only the character type follows the user's locale: numbers keep the C locale's format.
// Without a usable locale (none set, or one not installed) C.UTF-8 is tried, as most terminals
// speak UTF-8; a locale that names a real 8-bit code set is respected.
bool chooseCharacterLocale() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  bool plainAscii = codesetIs({"ANSI_X3.4-1968", "ASCII", "US-ASCII"});
  if (chosen == nullptr || plainAscii) std::setlocale(LC_CTYPE, "C.UTF-8");
  return codesetIs({"UTF-8", "utf8"});
}

}  // namespace

struct TerminalPlatform::Curses {
  SCREEN* screen = nullptr;
  WINDOW* input = nullptr;
};

TerminalPlatform::TerminalPlatform() : curses_(std::make_unique<Curses>()) {
  utf8_ = chooseCharacterLocale();
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  haveSavedModes_ = tcgetattr(STDIN_FILENO, &savedModes_) == 0;
  terminalSignals::watchForEndRequests();
  curses_->screen = newterm(nullptr, stdout, stdin);
  if (curses_->screen == nullptr) {
    terminalSignals::stopWatching();
    const char* type = std::getenv("TERM");
    throw TerminalUnavailable(std::string("cannot use the terminal type ") +
                              (type ? type : "(TERM is not set)"));
  }
  set_term(curses_->screen);
  open_ = true;
  raw();
  noecho();
  nonl();
  set_escdelay(ESCAPE_DELAY_MILLISECONDS);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curses_->input = newpad(1, 1);
  keypad(curses_->input, TRUE);
  meta(curses_->input, TRUE);
  colours_.start();
  keys_.learnSequences();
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

void TerminalPlatform::close(bool atBottom) {
  if (!open_) return;
  if (!atBottom) flush();
  writeToTerminal(painter_.handOver());
  open_ = false;
  int lastRow = LINES - 1;
  endwin();
  // Curses ends by leaving the alternate screen, which puts the cursor back where it stood at
  // the start: move it where the program had it, or to the last row.
  if (atBottom || tooSmall_) {
    writeToTerminal(cursorMoveBytes(lastRow, 0));
  } else {
    writeToTerminal(cursorMoveBytes(std::min(shadow_.cursorRow(), SCREEN_ROWS) - 1,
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

void TerminalPlatform::beep() {
  if (open_) ::beep();
}

void TerminalPlatform::pause(Pause which) {
  flush();
  auto length = which == Pause::SIZE_MESSAGE ? std::chrono::milliseconds(400)
                                             : std::chrono::milliseconds(300);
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
void TerminalPlatform::flushNowAndThen() {
  auto now = std::chrono::steady_clock::now();
  if (!working_) {
    working_ = true;
    workStarted_ = now;
  } else if (now - workStarted_ >= FLUSH_INTERVAL) {
    flush();
  }
}

void TerminalPlatform::followTerminalSize() {
  tooSmall_ = LINES < SCREEN_ROWS || COLS < SCREEN_COLS;
  // Whatever the terminal shows now, the next update clears and paints all of it.
  if (tooSmall_) {
    writeToTerminal(painter_.handOver());
    werase(stdscr);
    CursesLook normal = colours_.look(attributes::NORMAL);
    wattr_set(stdscr, static_cast<attr_t>(normal.attributes), normal.pair, nullptr);
    mvwaddnstr(stdscr, 0, 0, TOO_SMALL_MESSAGE, COLS);
    wattr_set(stdscr, A_NORMAL, 0, nullptr);
    clearok(stdscr, TRUE);
  } else {
    painter_.forget();
  }
}

void TerminalPlatform::checkStillOpen() const {
  if (terminalSignals::endRequested()) throw TerminalClosed{};
}

bool TerminalPlatform::inputWaiting() const {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  // A hang-up or error counts as waiting input: the read that follows finds out.
  return poll(&input, 1, 0) > 0 && input.revents != 0;
}

std::optional<KeyPress> TerminalPlatform::readKey(int timeoutMilliseconds) {
  if (!open_) return std::nullopt;
  wtimeout(curses_->input, timeoutMilliseconds);
  wint_t input = 0;
  errno = 0;
  auto started = std::chrono::steady_clock::now();
  int status = wget_wch(curses_->input, &input);
  if (status == ERR) {
    int error = errno;
    inputMayBeHeld_ = false;
    checkStillOpen();
    if (error == EIO || error == ENXIO || !isatty(STDIN_FILENO)) throw TerminalClosed{};
    bool instant = timeoutMilliseconds > 0 && std::chrono::steady_clock::now() - started < INSTANT;
    instantFailures_ = instant ? instantFailures_ + 1 : 0;
    if (instantFailures_ >= INSTANT_FAILURES_FOR_HANG_UP) throw TerminalClosed{};
    return std::nullopt;
  }
  instantFailures_ = 0;
  inputMayBeHeld_ = true;
  if (status == KEY_CODE_YES && input == KEY_RESIZE) {
    followTerminalSize();
    flush();
    return std::nullopt;
  }
  if (tooSmall_) return std::nullopt;  // keys typed while the sheet cannot be shown are dropped
  return keys_.decode(status, input, utf8_);
}

std::optional<KeyPress> TerminalPlatform::waitKey() {
  checkStillOpen();
  flush();
  return readKey(KEY_WAIT_MILLISECONDS);
}

std::optional<KeyPress> TerminalPlatform::pollKey() {
  checkStillOpen();
  std::optional<KeyPress> key;
  // Asking curses directly would refresh nothing (keys come through a pad) but costs a timed
  // wait; a poll of the input is cheaper, and curses is asked only when it may hold typed-ahead
  // bytes itself.
  if (inputMayBeHeld_ || inputWaiting()) key = readKey(0);
  flushNowAndThen();
  return key;
}

ClockReading TerminalPlatform::clock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour,    local.tm_min,  local.tm_sec,
          local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

std::unique_ptr<OutputFile> TerminalPlatform::createFile(const std::string& name) {
  return createHostFile(name);
}

std::unique_ptr<InputFile> TerminalPlatform::openFile(const std::string& name) {
  return openHostFile(name);
}

std::unique_ptr<OutputFile> TerminalPlatform::openPrinter(const std::string& device,
                                                          int lineWidth) {
  return openPrintDestination(device, lineWidth);
}

}  // namespace tabulon
