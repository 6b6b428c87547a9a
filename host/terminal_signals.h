// Signals while the terminal is in use: INT, TERM, HUP and QUIT are noted and wake the key wait,
// which turns them into an orderly end; a resize is noted the same way; a crash puts the terminal
// back and passes the signal on to the handler that was there before.
#pragma once

#include <termios.h>

#include <string_view>

namespace tabulon::terminalSignals {

// Installs the handlers for the end signals and for a resize. Call before curses starts, so that
// curses leaves these signals to the program.
void watchForEndRequests();
// The end signal that arrived first, or 0.
int endSignal();
// True once after each resize.
bool takeResize();
// Readable whenever a watched signal arrived since the last drainWakeUps: for poll().
int wakeUpDescriptor();
void drainWakeUps();

// Installs the crash handlers for SEGV, BUS, FPE, ILL and ABRT with what they restore.
void guardAgainstCrashes(const termios* savedModes, std::string_view resetBytes);

// Puts back the handlers that were in place before.
void stopWatching();

}  // namespace tabulon::terminalSignals
