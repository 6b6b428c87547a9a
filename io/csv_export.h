// The sheet in use as CSV (RFC 4180), for reading it into other programs: a record per row, a
// field per column, labels as their text and numbers and equations as their values.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tabulon {

// Rows 1 to maxRow and columns 1 to maxCol; each record ends with CR LF. A label's text passes
// through `labelText` (the CP437 bytes to the output's character set); a number or an equation
// gives its value as the data file writes it; a blank cell an empty field. Trailing empty fields
// of a record and trailing empty records are left out. A field holding a comma, a double quote,
// CR or LF is put between double quotes, with each double quote doubled.
std::string sheetAsCsv(const std::function<std::string(std::string_view)>& labelText);

}  // namespace tabulon
