// Signals while the terminal is in use: INT, TERM, HUP and QUIT are noted and wake the key wait,
// which turns them into an orderly end, and from the first of them on every end signal is
// ignored until the program exits; a resize is noted the same way; SIGPIPE is ignored; a crash
// puts the terminal back and passes the signal on to the handler that was there before.
#pragma once

#include <termios.h>

#include <string_view>

namespace tabulon::terminalSignals {

// Installs the handlers for the end signals and for a resize. Call before curses starts, so that
// curses leaves these signals to the program.
void watchForEndRequests();
// The end signal that arrived first, or 0.
int endSignal();

// The run is ending (an end signal, a lost terminal, the quit key): HUP, TERM, INT, QUIT and PIPE
// are ignored from now until the process exits, so that no later signal can cut the emergency
// copy short. Async-signal-safe; the end signal's handler calls it itself.
void holdEndSignals();
bool endSignalsHeld();

// A write to the terminal failed as on a terminal that is gone (EIO): the next key wait or poll
// ends the run as a hang-up. Holds the end signals at once.
void noteTerminalLost();
bool terminalLost();
// True once after each resize.
bool takeResize();
// True once after a stop signal sent to the program (kill -TSTP), which it answers as the suspend
// key, and after each continue (SIGCONT), after which the terminal is set up again.
bool takeStopRequest();
bool takeContinue();
// Readable whenever a watched signal arrived since the last drainWakeUps: for poll().
int wakeUpDescriptor();
void drainWakeUps();

// Installs the crash handlers for SEGV, BUS, FPE, ILL and ABRT with what they restore.
void guardAgainstCrashes(const termios* savedModes, std::string_view resetBytes);

// Puts back the handlers that were in place before; once the end signals are held they stay
// ignored, since the run is ending.
void stopWatching();

}  // namespace tabulon::terminalSignals
