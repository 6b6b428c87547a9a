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
    tabulon::ProgramEnd end = tabulon::runProgram();
    // After QUIT the sheet stays on screen with the cursor where QUIT put it; after a signal or a
    // hang-up the shell goes on below the sheet.
    terminal->close(end.cause != tabulon::ProgramEnd::Cause::QUIT);
    return end.exitStatus();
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
