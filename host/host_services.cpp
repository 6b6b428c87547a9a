// The host's clock, files and print device behind the platform boundary; the sheet's CP437
// names become the locale's here, before the system sees them.
#include "host/host_services.h"

#include <cstdlib>
#include <ctime>

#include "host/locale_text.h"
#include "host/print_device.h"

namespace tabulon {

ClockReading HostServices::clock() {
  // localtime_r counts months from 0 and years from 1900, so March 2024 arrives as 2 and 124 and
  // is returned as 3 and 2024.
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour,    local.tm_min,  local.tm_sec,
          local.tm_mon + 1, local.tm_mday, local.tm_year + 1900};
}

Readiness HostServices::waitForDescriptor(int descriptor, short events, bool) {
  return waitOnDescriptorAlone(descriptor, events);
}

ReadyWait HostServices::waitWhere(bool endStops) {
  // The closure keeps `this`, so it must not be called once this object is gone. Going through the
  // virtual waitForDescriptor lets a derived platform's own wait take effect.
  return [this, endStops](int descriptor, short events) {
    return waitForDescriptor(descriptor, events, endStops);
  };
}

std::unique_ptr<OutputFile> HostServices::createFile(const std::string& name, WriteMode mode) {
  return createHostFile(cp437ToLocale(name), mode, waitWhere(false));
}

std::unique_ptr<InputFile> HostServices::openFile(const std::string& name) {
  return openHostFile(cp437ToLocale(name), waitWhere(true));
}

std::unique_ptr<OutputFile> HostServices::openPrinter(const std::string& device, int lineWidth) {
  // Device names are ASCII, which the conversion leaves unchanged, so they are still recognised
  // afterwards.
  return openPrintDestination(cp437ToLocale(device), lineWidth, waitWhere(true));
}

std::optional<std::string> HostServices::homeFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset. The result is also nullopt when the path has no CP437 form.
  if (home == nullptr || *home == '\0') return std::nullopt;
  return localeToCp437(home);
}

}  // namespace tabulon
