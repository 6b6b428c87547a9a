// Terminfo strings: the bytes that undo the program's modes, a cursor move, the way back from the
// alternate screen so the sheet stays on the normal one, and what the page painter writes.
#pragma once

#include <string>

namespace tabulon {

// Normal attributes, the keypad back in its own mode and a visible cursor, with any padding
// removed; for writing from a crash handler.
std::string terminalResetBytes();

// Whether the terminal can place its cursor anywhere (cup), which a full-screen program needs.
bool canPlaceCursor();

// The bytes that put the cursor on a screen row and column (0-based); empty when unknown.
std::string cursorMoveBytes(int row, int column);

// The bytes that leave the alternate screen (and put back the cursor saved on entering it).
std::string leaveAlternateScreenBytes();

// What the page painter needs to know of the terminal; strings without padding, empty when the
// terminal lacks them.
struct PainterStrings {
  std::string normal;  // all video attributes and colours off
  std::string bold, reverse, dim, invisible;
  std::string clearScreen;             // clears and homes the cursor
  std::string clearToLineEnd;          // from the cursor to the end of its line
  bool backgroundColourErase = false;  // clears fill with the current background colour
  bool bottomRightScrolls = false;     // writing the last cell scrolls the screen
  // The cursor is moved with the ANSI sequences: ESC [ row ; column H and the relative, column
  // and row moves ESC [ n C, D, B, A, G and d.
  bool ansiCursorMoves = false;
  // The last character written is repeated n times by ESC [ n b (repeat_char in that form).
  bool ansiRepeat = false;
};
PainterStrings painterStrings();

// The bytes that set the terminal's foreground or background colour.
std::string foregroundBytes(int colour);
std::string backgroundBytes(int colour);

}  // namespace tabulon
