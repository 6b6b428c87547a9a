// WINDOW titles: row 1 or column A kept on screen over the first window row or column.
#pragma once

namespace tabulon {

void windowCommand();
// Draws the title row or column over the window and clears titlesPending.
void drawTitles();

}  // namespace tabulon
