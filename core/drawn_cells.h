// What drawCell last wrote for each number and equation cell, so that drawing again a cell whose
// shown text cannot have changed, and which the page still shows, costs no formatting.
#pragma once

#include "core/platform.h"
#include "core/sheet.h"

namespace tabulon {

// True when the page at (screenRow, screenColumn) already holds the text that drawing cell
// (column, row) would write now. The attributes are then made what the drawing would leave,
// followed by painting the first `markedWidth` columns in `markedAttribute`, and the cursor is put
// after the text. False when the cell must be drawn.
bool showsAlready(Platform& screen, const Cell& cell, int column, int row, int screenRow,
                  int screenColumn, int markedWidth = 0, int markedAttribute = 0);

// Notes the text that drawing cell (column, row) just wrote from (screenRow, screenColumn).
void rememberDrawn(const Platform& screen, const Cell& cell, int column, int row, int screenRow,
                   int screenColumn);

}  // namespace tabulon
