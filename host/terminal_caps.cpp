// Terminfo strings for setting up and leaving the terminal and for painting the page; the one
// place that includes term.h, whose capability macros clash with ordinary names.
#include "host/terminal_caps.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>  // use_env; nothing of the curses screen is used
#include <term.h>

namespace tabulon {

bool isCapability(const char* value) {
  return value != nullptr && value != reinterpret_cast<char*>(-1) && value[0] != '\0';
}

namespace {

// A capability without its "$<...>" delays, which only curses' own output routine understands.
std::string withoutPadding(const char* value) {
  std::string bytes;
  if (!isCapability(value)) return bytes;
  for (const char* at = value; *at != '\0'; ++at) {
    if (at[0] == '$' && at[1] == '<') {
      const char* end = at + 2;
      while (*end != '\0' && *end != '>') ++end;
      if (*end == '>') {
        at = end;
        continue;
      }
    }
    bytes.push_back(*at);
  }
  return bytes;
}

bool loaded() {
  return cur_term != nullptr;
}

int numberOrZero(int value) {
  return value > 0 ? value : 0;
}

}  // namespace

bool loadTerminfo(int descriptor) {
  int status = 0;
  // The size comes from the terminal itself; terminfo's is only the fallback, never COLUMNS and
  // LINES, which are stale after a resize.
  use_env(FALSE);
  // A missing or unknown TERM gives an error status here rather than ending the program.
  return setupterm(nullptr, descriptor, &status) == OK && status == 1;
}

void unloadTerminfo() {
  if (loaded()) del_curterm(cur_term);
  cur_term = nullptr;
}

std::string modesOffBytes() {
  if (!loaded()) return {};
  return withoutPadding(exit_attribute_mode) + withoutPadding(keypad_local) +
         withoutPadding(cursor_normal);
}

std::string terminalResetBytes() {
  return modesOffBytes() + "\r\n";
}

std::string keypadTransmitBytes() {
  return loaded() ? withoutPadding(keypad_xmit) : std::string();
}

bool canPlaceCursor() {
  return loaded() && isCapability(cursor_address);
}

std::string cursorMoveBytes(int row, int column) {
  if (!canPlaceCursor()) return {};
  return withoutPadding(tiparm(cursor_address, row, column));
}

std::string bellBytes() {
  if (!loaded()) return "\a";
  if (isCapability(bell)) return withoutPadding(bell);
  return withoutPadding(flash_screen);
}

int colourCount() {
  if (!loaded() || !isCapability(set_a_foreground) || !isCapability(set_a_background)) return 0;
  return numberOrZero(max_colors);
}

int terminfoRows() {
  return loaded() ? numberOrZero(lines) : 0;
}

int terminfoColumns() {
  return loaded() ? numberOrZero(columns) : 0;
}

PainterStrings painterStrings() {
  PainterStrings strings;
  if (!loaded()) return strings;
  strings.normal = withoutPadding(exit_attribute_mode);
  strings.bold = withoutPadding(enter_bold_mode);
  strings.reverse = withoutPadding(enter_reverse_mode);
  strings.dim = withoutPadding(enter_dim_mode);
  strings.invisible = withoutPadding(enter_secure_mode);
  strings.clearScreen = withoutPadding(clear_screen);
  strings.clearToLineEnd = withoutPadding(clr_eol);
  strings.backgroundColourErase = back_color_erase;
  strings.autoMargins = auto_right_margin;
  strings.newlineGlitch = eat_newline_glitch;
  auto is = [](const char* value, const char* ansi) {
    return isCapability(value) && std::string(value) == ansi;
  };
  strings.ansiCursorMoves =
      is(cursor_address, "\033[%i%p1%d;%p2%dH") && is(parm_right_cursor, "\033[%p1%dC") &&
      is(parm_left_cursor, "\033[%p1%dD") && is(parm_down_cursor, "\033[%p1%dB") &&
      is(parm_up_cursor, "\033[%p1%dA") && is(column_address, "\033[%i%p1%dG") &&
      is(row_address, "\033[%i%p1%dd");
  strings.ansiRepeat = is(repeat_char, "%p1%c\033[%p2%{1}%-%db");
  strings.ansiErase = is(erase_chars, "\033[%p1%dX");
  strings.plainNewLine = is(carriage_return, "\r");
  return strings;
}

std::string foregroundBytes(int colour) {
  if (!loaded() || !isCapability(set_a_foreground)) return {};
  return withoutPadding(tiparm(set_a_foreground, colour));
}

std::string backgroundBytes(int colour) {
  if (!loaded() || !isCapability(set_a_background)) return {};
  return withoutPadding(tiparm(set_a_background, colour));
}

}  // namespace tabulon
