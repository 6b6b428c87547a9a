// Program entry: the real terminal as the platform, the sheet until QUIT, and the terminal handed
// back however the run ends.
#include <cstdio>
#include <exception>
#include <optional>

#include "app/program.h"
#include "core/faults.h"
#include "host/terminal.h"

int main() {
  std::optional<tabulon::TerminalPlatform> terminal;
  try {
    terminal.emplace();
  } catch (const tabulon::TerminalUnavailable& problem) {
    std::fprintf(stderr, "tabulon: %s\n", problem.what());
    return 1;
  }
  tabulon::setPlatform(*terminal);
  try {
    tabulon::runProgram();
    terminal->close();  // QUIT: the sheet stays on screen, the cursor where QUIT put it
  } catch (const tabulon::TerminalClosed&) {
    terminal->close(true);
  } catch (const tabulon::RunFault& fault) {
    // A fault while the error trap itself was reporting one ends the run.
    terminal->close(true);
    std::fprintf(stderr, "tabulon: fault %d in line %d\n", fault.faultCode, fault.faultLine);
    return 1;
  } catch (const std::exception& problem) {
    terminal->close(true);
    std::fprintf(stderr, "tabulon: %s\n", problem.what());
    return 1;
  }
  return 0;
}
