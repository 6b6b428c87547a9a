// The sheet the benchmarks against sc share: 26 constants in row 1, every other cell the average
// of the cell above and the cell to its left, and a TOTAL of the whole grid in Z50.
#pragma once

#include <string>

namespace tabulon::bench {

// The TOTAL equation over the whole grid, as TOTAL writes it: 1,300 references, 5,199 characters.
std::string wholeGridTotal();

// Fills Tabulon's sheet: A01 to Z01 hold 1 to 26; below them cell (c, r) holds "(above+left)/2",
// where the left of column A is the last cell of the row above; Z50 holds wholeGridTotal(). The
// values are those of one COMPUTE from a sheet of zeros, so a further COMPUTE changes only Z50,
// which adds itself, and nothing on screen.
void fillSheetWithAverages();

// The same sheet for sc, as a file of its commands. sc rejects a sum that includes its own cell,
// so its Z49 sums the other 1,299 cells.
std::string scAverageSheetText();

}  // namespace tabulon::bench
