// What the sheet held at the last SAVE, LOAD or start, and the emergency copy written when the
// run ends by a signal or hang-up with changes made since.
#pragma once

#include <optional>
#include <string>

namespace tabulon {

// Notes the sheet as it is now as kept (at start-up, and after a SAVE or LOAD).
void keepSheetAsIs();
// Nothing kept: the run has not shown a sheet yet, so there is nothing to lose.
void forgetKeptSheet();
// True when a cell was given out for changing, or a setting the data file holds differs, since
// the sheet was kept. Costs a few comparisons: the sheet is not written out.
bool sheetChangedSinceKept();

// When the sheet holds changes since it was kept, writes it as a data file to RESCUE.QX in the
// current folder, or RESCUE1.QX, RESCUE2.QX, ... when that name is taken, never replacing a file;
// in the home folder when the current folder takes no file. Returns the name written (CP437, as
// the platform's names are), or nullopt when nothing needed writing or nothing could be written.
std::optional<std::string> writeEmergencyCopy();

}  // namespace tabulon
