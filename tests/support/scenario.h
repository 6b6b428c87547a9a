// Runs the whole program on the fake platform from a key script and exposes what it left on the
// screen, so that scenario tests read as keys in, screen out.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/recording_fake.h"

namespace tabulon {

class Scenario {
 public:
  Scenario();
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // Starts the program, types the keys, and stops when the program waits after the last key.
  void run(std::string_view keys);
  // The same, with the space bar pressed at the title box first.
  void runOnSheet(std::string_view keys) { run(std::string(" ") + std::string(keys)); }
  // Types more keys into the main loop of the running sheet, keeping its state (so that a test
  // can arrange cells or settings between two runs). It resumes at a new pass of the main loop:
  // a command that was still waiting for a key when the last script ran out is abandoned.
  void continueWith(std::string_view keys);

  RecordingFake& fake() { return fake_; }
  std::string row(int number) const { return fake_.row(number); }
  // Row text from `column` for `length` characters.
  std::string text(int row, int column, int length) const;
  // Row 1 without its trailing blanks.
  std::string contentsLine() const;
  int attributeAt(int row, int column) const { return fake_.attributeAt(row, column); }
  int beeps() const { return fake_.beeps(); }
  bool quit() const { return quit_; }

 private:
  RecordingFake fake_;
  bool quit_ = false;
};

// The text with trailing blanks removed.
std::string trimmedRight(std::string text);

}  // namespace tabulon
