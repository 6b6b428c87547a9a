// NEW and QUIT leave the main loop by their own exceptions; nothing exits from deep inside.
#include "commands/session.h"

#include "core/platform.h"

namespace tabulon {

void newCommand() {
  throw RestartRequested{};
}

void quitCommand() {
  // The sheet stays on screen; the shell continues from row 22.
  platform().placeCursor(22, 1);
  throw QuitRequested{};
}

}  // namespace tabulon
