// Whether the sheet changed since it was kept, by the count of cell changes and the settings the
// data file holds, and the emergency copy.
#include "io/kept_sheet.h"

#include <vector>

#include "core/faults.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "io/data_file.h"

namespace tabulon {

namespace {

// The sheet-wide settings the data file holds, beside its cells.
struct StoredSettings {
  int16_t maxRow, maxCol;
  Code globalFormat, titleMode;
  std::string boldMode;
  bool operator==(const StoredSettings&) const = default;
};

StoredSettings storedSettings() {
  return {maxRow, maxCol, globalFormat, titleMode, boldMode};
}

struct KeptSheet {
  uint64_t cellChanges;
  StoredSettings settings;
};

// Nothing is kept until the first sheet is shown: before that the user has typed nothing.
std::optional<KeptSheet> kept;
constexpr int MAX_RESCUE_NUMBER = 999;

std::string rescueName(const std::string& folder, int number) {
  std::string name = "RESCUE" + (number == 0 ? std::string() : std::to_string(number)) + ".QX";
  return folder.empty() ? name : folder + "/" + name;
}

// Writes the bytes under the first free rescue name in `folder`; nullopt when the folder takes
// none.
std::optional<std::string> writeInto(const std::string& folder, const std::string& bytes) {
  for (int number = 0; number <= MAX_RESCUE_NUMBER; ++number) {
    std::string name = rescueName(folder, number);
    try {
      auto file = platform().createFile(name, WriteMode::NEW_ONLY);
      file->write(bytes);
      file->close();
      return name;
    } catch (const RunFault& fault) {
      if (fault.faultCode != faultCodes::FILE_EXISTS) return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

void keepSheetAsIs() {
  kept = KeptSheet{cellChangeCount, storedSettings()};
}

void forgetKeptSheet() {
  kept.reset();
}

bool sheetChangedSinceKept() {
  return kept && (cellChangeCount != kept->cellChanges || storedSettings() != kept->settings);
}

std::optional<std::string> writeEmergencyCopy() {
  if (!sheetChangedSinceKept()) return std::nullopt;
  std::string bytes = dataFileBytes();
  std::vector<std::string> folders = {""};
  if (auto home = platform().homeFolder()) folders.push_back(*home);
  for (const std::string& folder : folders) {
    if (auto name = writeInto(folder, bytes)) return name;
  }
  return std::nullopt;
}

}  // namespace tabulon
