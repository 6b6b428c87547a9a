// PRINT: the sheet's cell texts as plain lines, from a chosen column, as many columns as the
// printer width holds at 9 characters each.
#pragma once

#include <string_view>

#include "core/platform.h"

namespace tabulon {

// The last column printed from `startColumn` at `width` characters, at most maxCol; below
// `startColumn` when not even one column fits.
int printLastColumn(int startColumn, int width);

// Writes the printout to `out`: an empty line, then one line per row in use, each ended by
// `lineEnd`. With `stopOnEnd` the keyboard is polled after every cell and End stops at once,
// leaving the current line unended. Returns false when End stopped it.
bool writePrintout(OutputFile& out, int startColumn, int width, std::string_view lineEnd,
                   bool stopOnEnd);

void printCommand();

}  // namespace tabulon
