// Moving the cursor to any cell of the sheet, scrolling the window after it, GOTO, JUMP and the
// step after each entry.
#pragma once

namespace tabulon {

// Clamps the target into the sheet (one beep per clamp), makes it current and scrolls when it is
// not visible.
void moveCursorTo(int row, int column);
// Re-origins the window on the current cell and redraws the screen.
void scrollTo();
// One step in the JUMP direction, never past the window.
void advanceCursor();
void gotoCommand();
void jumpCommand();

}  // namespace tabulon
