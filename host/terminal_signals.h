// Signals while the terminal is in use: INT, TERM and HUP raise a flag that the key wait turns
// into an orderly end; a crash puts the terminal back before the process dies of its signal.
#pragma once

#include <termios.h>

#include <string_view>

namespace tabulon::terminalSignals {

// Installs the flag handlers. Call before curses starts, so that curses leaves these signals to
// the program.
void watchForEndRequests();
// True once INT, TERM or HUP arrived.
bool endRequested();

// Installs the crash handlers for SEGV, BUS, FPE, ILL and ABRT with what they restore.
void guardAgainstCrashes(const termios* savedModes, std::string_view resetBytes);

// Puts back the handlers that were in place before.
void stopWatching();

}  // namespace tabulon::terminalSignals
