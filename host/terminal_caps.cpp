// Terminfo strings for leaving the terminal; the one place that includes term.h, whose
// capability macros clash with ordinary names.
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

}  // namespace tabulon
