// Terminfo strings for leaving the terminal and for painting the page; the one place that
// includes term.h, whose capability macros clash with ordinary names.
#include "host/terminal_caps.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace tabulon {

namespace {

bool isCapability(const char* value) {
  return value != nullptr && value != reinterpret_cast<char*>(-1) && value[0] != '\0';
}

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

}  // namespace

std::string terminalResetBytes() {
  return withoutPadding(exit_attribute_mode) + withoutPadding(keypad_local) +
         withoutPadding(cursor_normal) + "\r\n";
}

bool canPlaceCursor() {
  return isCapability(cursor_address);
}

std::string cursorMoveBytes(int row, int column) {
  if (!isCapability(cursor_address)) return {};
  return withoutPadding(tiparm(cursor_address, row, column));
}

std::string leaveAlternateScreenBytes() {
  return withoutPadding(exit_ca_mode);
}

PainterStrings painterStrings() {
  PainterStrings strings;
  strings.normal = withoutPadding(exit_attribute_mode);
  strings.bold = withoutPadding(enter_bold_mode);
  strings.reverse = withoutPadding(enter_reverse_mode);
  strings.dim = withoutPadding(enter_dim_mode);
  strings.invisible = withoutPadding(enter_secure_mode);
  strings.clearScreen = withoutPadding(clear_screen);
  strings.bottomRightScrolls = auto_right_margin && !eat_newline_glitch;
  auto is = [](const char* value, const char* ansi) {
    return isCapability(value) && std::string(value) == ansi;
  };
  strings.ansiCursorMoves =
      is(cursor_address, "\033[%i%p1%d;%p2%dH") && is(parm_right_cursor, "\033[%p1%dC") &&
      is(parm_left_cursor, "\033[%p1%dD") && is(parm_down_cursor, "\033[%p1%dB") &&
      is(parm_up_cursor, "\033[%p1%dA") && is(column_address, "\033[%i%p1%dG") &&
      is(row_address, "\033[%i%p1%dd");
  strings.ansiRepeat = is(repeat_char, "%p1%c\033[%p2%{1}%-%db");
  return strings;
}

std::string foregroundBytes(int colour) {
  if (!isCapability(set_a_foreground)) return {};
  return withoutPadding(tiparm(set_a_foreground, colour));
}

std::string backgroundBytes(int colour) {
  if (!isCapability(set_a_background)) return {};
  return withoutPadding(tiparm(set_a_background, colour));
}

}  // namespace tabulon
