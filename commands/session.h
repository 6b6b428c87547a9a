// NEW and QUIT: leaving the main loop to start over or to end the program.
#pragma once

namespace tabulon {

// Thrown by NEW and caught at program entry, which runs start-up again from its first step.
struct RestartRequested {};
// Thrown by QUIT and caught at program entry, which ends the program.
struct QuitRequested {};

void newCommand();
void quitCommand();

}  // namespace tabulon
