// The services every platform on the real machine shares: the host's clock, its files and the
// print device. The terminal and the headless platform add their own screen and keyboard.
#pragma once

#include "core/platform.h"
#include "host/files.h"

namespace tabulon {

class HostServices : public Platform {
 public:
  ClockReading clock() override;
  std::unique_ptr<OutputFile> createFile(const std::string& name, WriteMode mode) override;
  std::unique_ptr<InputFile> openFile(const std::string& name) override;
  std::unique_ptr<OutputFile> openPrinter(const std::string& device, int lineWidth) override;
  // $HOME, which is in the locale's encoding, converted to CP437.
  std::optional<std::string> homeFolder() override;

 protected:
  // Waits for a FIFO's or a device's descriptor as ReadyWait describes; STOP only when
  // `endStops` (PRINT and LOAD stop for End, SAVE does not). Here without the keyboard; the
  // terminal adds its keys.
  virtual Readiness waitForDescriptor(int descriptor, short events, bool endStops);

 private:
  ReadyWait waitWhere(bool endStops);
};

}  // namespace tabulon
