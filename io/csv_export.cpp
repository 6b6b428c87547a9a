// The sheet in use written as CSV.
#include "io/csv_export.h"

#include <algorithm>
#include <vector>

#include "core/sheet.h"
#include "io/data_file.h"

namespace tabulon {

namespace {

// A field with none of these four characters goes out bare, an empty one as nothing at all; a"b
// comes out as "a""b".
void appendField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

std::string sheetAsCsv(const std::function<std::string(std::string_view)>& labelText) {
  // A size below zero gives no rows and so an empty result; one beyond the grid is cut, so cellAt
  // is asked only for cells within it.
  const int rows = std::clamp<int>(maxRow, 0, GRID_ROWS);
  const int columns = std::clamp<int>(maxCol, 0, GRID_COLS);
  std::string out;
  size_t endOfLastRecord = 0;  // where the output ends once trailing empty records are dropped
  std::vector<std::string> fields;
  for (int row = 1; row <= rows; ++row) {
    fields.clear();
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = cellAt(column, row);
      if (cell.isBlank()) {
        fields.emplace_back();
      } else if (cell.isLabel()) {
        fields.push_back(labelText(cell.text));
      } else {
        fields.push_back(numberItem(cell.value));
      }
    }
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    // Empty fields before the last filled one keep their commas: a blank A and 5 in B give ",5".
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) out.push_back(',');
      appendField(out, fields[i]);
    }
    out.append("\r\n");
    // An empty row between filled ones survives, because the next filled row moves this mark past
    // its line end.
    if (!fields.empty()) endOfLastRecord = out.size();
  }
  out.resize(endOfLastRecord);
  return out;
}

}  // namespace tabulon
