// FORMAT: setting the sheet-wide format code, or the code of every cell of a range.
#pragma once

#include <string_view>

#include "core/sheet.h"

namespace tabulon {

// The codes the code question accepts; "Q" is a second letter for quarters.
constexpr std::string_view FORMAT_CODES = "I01234567HFQESTGD@B!";

// Gives one cell the code, with its effects: a label code turns the value into its number text, a
// stamp code clears the value, and a stamp code taken away leaves the stamp's text of this moment.
void applyFormat(Cell& cell, char code);

// Asks global or local and the code, then sets globalFormat or formats a range.
void formatCommand();

}  // namespace tabulon
