// chooseFileName, saveCommand and loadCommand.
#include "io/save_load.h"

#include "core/display.h"
#include "core/faults.h"
#include "core/platform.h"
#include "core/prompt.h"
#include "core/sheet.h"
#include "io/data_file.h"
#include "io/kept_sheet.h"
#include "io/load_input.h"
#include "io/open_files.h"

namespace tabulon {

namespace {

void loadFile(const std::string& name) {
  clearPromptRow();
  // Shown by the host's first wait for a FIFO's writer; a plain file needs no paint here.
  platform().writeText("Loading data from " + name);
  auto& file =
      static_cast<LoadInput&>(holdInput(std::make_unique<LoadInput>(platform().openFile(name))));
  try {
    readDataFile(file);
  } catch (const RunFault&) {
    if (!file.stoppedByEnd()) throw;
    // End stopped the reading: LOAD ends there without a message, keeping what it stored, as
    // a fault would; the screen shows the sheet as it now is.
    releaseOpenFiles();
    redrawScreen();
    return;
  }
  releaseOpenFiles();
  settleLoadedSheet();
  keepSheetAsIs();
  redrawScreen();
}

}  // namespace

std::string dataFileName(const std::string& answer) {
  if (answer.find('.') != std::string::npos) return answer;
  return answer + std::string(DATA_EXT);
}

std::string chooseFileName() {
  std::string answer = promptAnswer("Default = " + defaultFile + "   ",
                                    "Enter filespec for spreadsheet data file: ");
  std::string name = dataFileName(answer.empty() ? defaultFile : answer);
  defaultFile = name;
  askKey("Insert disk in specified or default drive; press any key: ");
  unhighlightCursor();
  return name;
}

void saveCommand() {
  std::string name = chooseFileName();
  clearPromptRow();
  // Shown by the host's first wait for a FIFO's reader or a device; a plain file is written at
  // once, and the next paint goes straight to the contents line.
  platform().writeText("Saving data to " + name);
  std::string bytes = dataFileBytes();
  OutputFile& file = holdOutput(platform().createFile(name, WriteMode::REPLACE_SAFELY));
  file.write(bytes);
  closeHeldOutput();
  keepSheetAsIs();
}

void loadCommand() {
  loadFile(chooseFileName());
}

void loadNamedFile(const std::string& name) {
  defaultFile = name;
  unhighlightCursor();
  loadFile(name);
}

}  // namespace tabulon
