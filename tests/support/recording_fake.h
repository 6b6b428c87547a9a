// The fake platform, also recording where each text was written and where the cursor stood at
// each pause, for messages that a later write overwrites before a test can read the screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/fake_platform.h"

namespace tabulon {

class RecordingFake : public FakePlatform {
 public:
  struct Write {
    int row, column;
    std::string text;
  };
  struct Position {
    int row, column;
  };

  void writeText(std::string_view text) override {
    writes.push_back({screen().cursorRow(), screen().cursorColumn(), std::string(text)});
    FakePlatform::writeText(text);
  }
  void pause(Pause which) override {
    pausedAt.push_back({screen().cursorRow(), screen().cursorColumn()});
    FakePlatform::pause(which);
  }

  int timesWritten(std::string_view text) const {
    int count = 0;
    for (const Write& write : writes) count += write.text == text ? 1 : 0;
    return count;
  }
  const Write* find(std::string_view text) const {
    for (const Write& write : writes) {
      if (write.text == text) return &write;
    }
    return nullptr;
  }

  std::vector<Write> writes;
  std::vector<Position> pausedAt;
};

}  // namespace tabulon
