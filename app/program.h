// Program entry above the platform: start-up, the main key loop, and the error trap around it.
#pragma once

#include <string>

namespace tabulon {

// Runs the title box, start-up and the main loop until QUIT; NEW starts over inside. A
// `startFile` is loaded as LOAD would after the first start-up.
void runProgram(const std::string& startFile = "");

// The start-up steps from the title box to the empty grid.
void startUp();
// Passes of the main loop until NEW or QUIT leave it by their exceptions.
[[noreturn]] void mainLoop();

}  // namespace tabulon
