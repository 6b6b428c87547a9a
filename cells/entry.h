// Typing a label or a number into the current cell.
#pragma once

namespace tabulon {

// Reads a line at "Label: " and stores it in pieces of 9 characters from the current cell
// rightwards, never beyond the last visible column.
void labelEntry();
// Reads a number at "Value: " into the current cell.
void valueEntry();

}  // namespace tabulon
