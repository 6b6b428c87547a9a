// The kept sheet as data-file bytes, compared at the end of a run, and the emergency copy.
#include "io/kept_sheet.h"

#include <cstdlib>
#include <vector>

#include "core/faults.h"
#include "core/platform.h"
#include "io/data_file.h"

namespace tabulon {

namespace {

// Nothing is kept until the first sheet is shown: before that the user has typed nothing.
std::optional<std::string> keptBytes;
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
  keptBytes = dataFileBytes();
}

void keepSheetAs(std::string bytes) {
  keptBytes = std::move(bytes);
}

void forgetKeptSheet() {
  keptBytes.reset();
}

bool sheetChangedSinceKept() {
  return keptBytes && dataFileBytes() != *keptBytes;
}

std::optional<std::string> writeEmergencyCopy() {
  if (!keptBytes) return std::nullopt;
  std::string bytes = dataFileBytes();
  if (bytes == *keptBytes) return std::nullopt;
  std::vector<std::string> folders = {""};
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    folders.emplace_back(home);
  }
  for (const std::string& folder : folders) {
    if (auto name = writeInto(folder, bytes)) return name;
  }
  return std::nullopt;
}

}  // namespace tabulon
