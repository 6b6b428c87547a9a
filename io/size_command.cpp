// sizeCommand: five questions, each kept as it was when answered with Enter alone.
#include "io/size_command.h"

#include <string>

#include "cells/formats.h"
#include "cells/numbers.h"
#include "core/display.h"
#include "core/faults.h"
#include "core/prompt.h"
#include "core/sheet.h"

namespace tabulon {

namespace {

// A whole-number answer: its numeric value rounded ties to even; fault 6 outside 16 bits.
int16_t wholeNumber(const std::string& answer, int16_t line) {
  auto number = roundToInt16(numericValue(answer));
  if (!number) raiseFault(faultCodes::OVERFLOW, line);
  return *number;
}

std::string lastTwo(const std::string& text) {
  return text.size() > 2 ? text.substr(text.size() - 2) : text;
}

}  // namespace

void sizeCommand() {
  std::string rows = promptAnswer(numberText(maxRow), ":  Enter maximum row: ");
  if (!rows.empty()) maxRow = wholeNumber(rows, faultLines::ROWS_ANSWER);

  std::string columnLeadIn =
      std::string(1, lastColLetter) + " (" + lastTwo(numberText(maxCol)) + ")";
  try {
    std::string columns = promptAnswer(columnLeadIn, ":  Enter maximum column: ");
    if (!columns.empty()) {
      // Compared as texts: from "A" up to and including "z"; letters are not folded.
      if (columns >= "A" && columns <= "z") {
        maxCol = static_cast<int16_t>(static_cast<unsigned char>(columns[0]) - 64);
      } else {
        maxCol = wholeNumber(columns, faultLines::COLUMNS_ANSWER);
      }
    }
  } catch (const RunFault&) {
    applySheetSize();  // the rows already answered stay, within the grid
    throw;
  }
  applySheetSize();

  std::string width = promptAnswer(numberText(printerWidth), "  Enter printer width: ");
  if (!width.empty()) printerWidth = wholeNumber(width, faultLines::WIDTH_ANSWER);
  // The width reaches lpt1: when PRINT opens it, which passes printerWidth.

  std::string device =
      promptAnswer(printerDevice, ":  Enter file or device name for printed output:  ");
  if (!device.empty()) printerDevice = device;

  std::string bold = promptAnswer(boldMode, ": Bold ON or OFF? ");
  if (!bold.empty()) boldMode = bold;

  redrawScreen();
}

}  // namespace tabulon
