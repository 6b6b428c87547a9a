// Terminfo strings for handing the terminal back: the bytes that undo the program's modes, a
// cursor move, and the way back from the alternate screen, so the sheet stays on the normal one.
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

}  // namespace tabulon
