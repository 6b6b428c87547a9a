// Terminfo: the entry of the terminal in use, and from it the bytes that set and undo the
// program's modes, a cursor move, the bell, the colour count and what the page painter writes.
#pragma once

#include <string>

namespace tabulon {

// Whether a string that tigetstr returned names a capability the terminal has: neither absent,
// cancelled nor empty.
bool isCapability(const char* value);

// Reads the terminfo entry that TERM names for the terminal on `descriptor`, without taking the
// terminal over; false when there is none. The functions below answer from that entry.
bool loadTerminfo(int descriptor);
// Frees the entry read by loadTerminfo.
void unloadTerminfo();

// Normal attributes, the keypad back in its own mode and a visible cursor, with any padding
// removed; for leaving the terminal.
std::string modesOffBytes();
// The same and a fresh line, for writing from a crash handler.
std::string terminalResetBytes();
// The keypad in the mode that sends the key sequences terminfo names (arrows as ESC O A ...).
std::string keypadTransmitBytes();

// Whether the terminal can place its cursor anywhere (cup), which a full-screen program needs.
bool canPlaceCursor();

// The bytes that put the cursor on a screen row and column (0-based); empty when unknown.
std::string cursorMoveBytes(int row, int column);

// The audible bell, or the visible one where there is no bell.
std::string bellBytes();

// How many colours the terminal has: 0 without colours or a way to set them.
int colourCount();

// The size terminfo gives, for a terminal that reports none; 0 when unknown.
int terminfoRows();
int terminfoColumns();

// What the page painter needs to know of the terminal; strings without padding, empty when the
// terminal lacks them.
struct PainterStrings {
  std::string normal;  // all video attributes and colours off
  std::string bold, reverse, dim, invisible;
  std::string clearScreen;             // clears and homes the cursor
  std::string clearToLineEnd;          // from the cursor to the end of its line
  bool backgroundColourErase = false;  // clears fill with the current background colour
  bool autoMargins = false;            // a character written in the last column wraps
  bool newlineGlitch = false;          // ... but only once the next character comes
  // The cursor is moved with the ANSI sequences: ESC [ row ; column H and the relative, column
  // and row moves ESC [ n C, D, B, A, G and d.
  bool ansiCursorMoves = false;
  // The last character written is repeated n times by ESC [ n b (repeat_char in that form).
  bool ansiRepeat = false;
  // n characters from the cursor on are erased by ESC [ n X (erase_chars in that form).
  bool ansiErase = false;
  // Carriage return and line feed are CR and LF.
  bool plainNewLine = false;
};
PainterStrings painterStrings();

// The bytes that set the terminal's foreground or background colour.
std::string foregroundBytes(int colour);
std::string backgroundBytes(int colour);

}  // namespace tabulon
