// Program entry above the platform: start-up, the main key loop, and the error trap around it.
#pragma once

#include <string>

namespace tabulon {

// How a run of the program ended, for program entry to act on.
struct ProgramEnd {
  enum class Cause { QUIT, SIGNAL, HANG_UP } cause = Cause::QUIT;
  int signalNumber = 0;  // for SIGNAL

  // 0 after QUIT; 128 plus the signal's number after a signal, and after a hang-up as for SIGHUP.
  int exitStatus() const;
};

// Runs the title box, start-up and the main loop until QUIT, an end signal or a hang-up; NEW
// starts over inside. A `startFile` is loaded as LOAD would after the first start-up.
ProgramEnd runProgram(const std::string& startFile = "");

// The start-up steps from the title box to the empty grid.
void startUp();
// Passes of the main loop until NEW or QUIT leave it by their exceptions.
[[noreturn]] void mainLoop();

}  // namespace tabulon
