// The host's clock, files and print device behind the platform boundary; the sheet's CP437
// names become the locale's here, before the system sees them.
#include "host/host_services.h"

#include <cstdlib>
#include <ctime>

#include "host/files.h"
#include "host/locale_text.h"
#include "host/print_device.h"

namespace tabulon {

ClockReading HostServices::clock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour,    local.tm_min,  local.tm_sec,
          local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

std::unique_ptr<OutputFile> HostServices::createFile(const std::string& name, WriteMode mode) {
  return createHostFile(cp437ToLocale(name), mode);
}

std::unique_ptr<InputFile> HostServices::openFile(const std::string& name) {
  return openHostFile(cp437ToLocale(name));
}

std::unique_ptr<OutputFile> HostServices::openPrinter(const std::string& device, int lineWidth) {
  return openPrintDestination(cp437ToLocale(device), lineWidth);
}

std::optional<std::string> HostServices::homeFolder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return std::nullopt;
  return localeToCp437(home);
}

}  // namespace tabulon
