// The one-line command menu with its dispatch of the twenty letter commands, and HELP.
#pragma once

namespace tabulon {

void commandMenu();
void helpCommand();

}  // namespace tabulon
