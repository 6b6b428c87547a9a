// The sheet screen: the contents line, the headers, where cells stand in the window, the cursor
// highlight, the computed marking, the status line and the full redraw.
#pragma once

#include "core/platform.h"

namespace tabulon {

void showCellContents();  // row 1: the current cell's address and contents
void highlightCursor();
void unhighlightCursor();
void markComputed(int column, int row);
void drawStatusLine();
// Waits for a key, drawing the status line after every poll so that it follows the lock keys.
KeyPress waitKeyShowingStatus();
void drawHeaders();
void drawCell(int column, int row);
// drawCell, then markComputed: what a computed cell gets.
void drawComputedCell(int column, int row);
void redrawCells();  // every window cell; End stops it
void redrawScreen();

// Screen row and first screen column of a window cell.
int cellScreenRow(int row);
int cellScreenColumn(int column);

}  // namespace tabulon
