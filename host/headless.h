// A platform with no screen and no keyboard, for work done from the command line: files and the
// print device are the host's, screen writes go nowhere, and a wait for a key is refused.
#pragma once

#include "host/host_services.h"

namespace tabulon {

class HeadlessPlatform : public HostServices {
 public:
  void clearScreen() override {}
  void setAttribute(int attribute) override { attribute_ = attribute; }
  int currentAttribute() const override { return attribute_; }
  void placeCursor(int, int) override {}
  void writeText(std::string_view) override {}
  void newLine() override {}
  void setCellAttribute(int, int, int) override {}
  void setCellAttributes(int, int, int, int) override {}
  void beep() override {}
  void pause(Pause) override {}
  std::optional<KeyPress> pollKey() override { return std::nullopt; }
  // Raises NoKeyboard: nothing here may wait for a person.
  std::optional<KeyPress> waitKey() override;
  LockStates lockStates() override { return {}; }

 private:
  int attribute_ = 7;
};

struct NoKeyboard {};

}  // namespace tabulon
