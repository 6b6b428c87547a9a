// The sheet data file as bytes: the writer of the header and cell lines, and the tolerant reader
// that brings them back into the sheet. Neither touches the screen beyond applySheetSize.
#pragma once

#include <string>
#include <string_view>

#include "core/platform.h"

namespace tabulon {

constexpr std::string_view DATA_EXT = ".QX";
// Characters an item holds when read: far more than the longest text the program makes (a
// TOTAL or AVERAGE over the whole grid has 5,205), so that LOAD keeps whatever SAVE wrote.
constexpr size_t MAX_ITEM = 65535;

// A text item between double quotes. An inner double quote is written twice, so that it reads
// back exactly; any other text is written exactly as held.
std::string textItem(std::string_view text);
// A number item: numberText without its leading blank.
std::string numberItem(float value);

// The whole data file for the sheet in use: the header line, then the cells of rows 1 to maxRow
// and columns 1 to maxCol, each line ended by CR LF.
std::string dataFileBytes();

// Reads a data file into the sheet, steps 4 to 7 of LOAD: the header, applySheetSize, then the
// cells in use. Faults 62 when the file ends before the last item, 6 for a size outside 16 bits
// or a value too large for single precision; what was read before a fault stays stored.
void readDataFile(InputFile& file);

// The rest of a completed LOAD: the cursor on A01, the window at the top left, and " " for an
// empty WINDOW setting. The screen is not touched.
void settleLoadedSheet();

// A byte string read as a file: the byte 26 ends it, as it ends a file on disk.
class BytesInput : public InputFile {
 public:
  explicit BytesInput(std::string_view bytes) : bytes_(bytes) {}
  std::optional<unsigned char> readByte() override;
  size_t readBytes(char* buffer, size_t size) override;

 private:
  std::string_view bytes_;
  size_t next_ = 0;
};

// Loads a sheet from bytes as LOAD would after opening its file, without redrawing.
void loadSheetFromBytes(std::string_view bytes);

}  // namespace tabulon
