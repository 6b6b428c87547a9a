// Program entry: the command line, the real terminal as the platform, the sheet until QUIT, and
// the terminal handed back however the run ends; a sheet with unsaved changes is copied to disk
// when a signal or a hang-up ends the run.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program.h"
#include "core/faults.h"
#include "host/locale_text.h"
#include "host/terminal.h"
#include "host/terminal_signals.h"
#include "io/kept_sheet.h"
#include "io/open_files.h"

namespace {

// After a signal, a hang-up or an unexpected end: the emergency copy, written while the terminal
// is still untouched, since handing back a terminal that is gone can block or fail. Returns the
// line for standard error, shown once the terminal is back; empty when nothing needed a copy.
std::string rescueSheet() {
  // No later signal may cut the copy short, and none may end the run before it is in place.
  tabulon::terminalSignals::holdEndSignals();
  tabulon::releaseOpenFiles();
  std::optional<std::string> copy;
  try {
    if (!tabulon::sheetChangedSinceKept()) return {};
    copy = tabulon::writeEmergencyCopy();
  } catch (const std::exception&) {
    // No memory for the copy's bytes: reported as a copy that could not be written.
  }
  if (!copy) {
    return "tabulon: the sheet had unsaved changes, and no copy could be written in the current "
           "folder or in $HOME\n";
  }
  std::error_code ignored;
  // The copy's name is CP437, as the sheet's names are; the message is in the locale's text.
  std::string shown = std::filesystem::absolute(tabulon::cp437ToLocale(*copy), ignored).string();
  return "tabulon: the sheet had unsaved changes; a copy is in " + shown + "\n";
}

// A run ended by a fault or an unexpected error: the copy, the terminal handed back, then the
// problem and the copy's line on standard error. Returns the exit status.
int endAfterTrouble(tabulon::TerminalPlatform& terminal, const std::string& problem) {
  std::string report = rescueSheet();
  terminal.close(true);
  std::fprintf(stderr, "tabulon: %s\n", problem.c_str());
  std::fputs(report.c_str(), stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using tabulon::CommandLine;
  tabulon::chooseCharacterLocale();  // the command line's names are in the locale's encoding
  CommandLine line = tabulon::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case CommandLine::Action::HELP:
      return tabulon::showText(tabulon::HELP_TEXT);
    case CommandLine::Action::VERSION:
      return tabulon::showText(tabulon::VERSION_TEXT);
    case CommandLine::Action::USAGE_ERROR:
      std::fprintf(stderr, "tabulon: %s\n%s\nTry 'tabulon --help' for more information.\n",
                   line.problem.c_str(), tabulon::USAGE_LINE);
      return 2;
    case CommandLine::Action::PRINT:
    case CommandLine::Action::CSV:
      return tabulon::writeToStandardOutput(line);
    case CommandLine::Action::RUN:
      break;
  }

  std::optional<tabulon::TerminalPlatform> terminal;
  try {
    terminal.emplace();
  } catch (const tabulon::TerminalUnavailable& problem) {
    std::fprintf(stderr, "tabulon: %s\n", problem.what());
    return 1;
  }
  tabulon::setPlatform(*terminal);
  try {
    const tabulon::ProgramEnd end =
        tabulon::runProgram(line.file.empty() ? "" : tabulon::fileToOpen(line.file));
    if (end.cause == tabulon::ProgramEnd::Cause::QUIT) {
      // After QUIT the sheet stays on screen with the cursor where QUIT put it.
      terminal->close(false);
      return 0;
    }
    // After a signal or a hang-up: the copy first, then the shell goes on below the sheet.
    std::string report = rescueSheet();
    terminal->close(true);
    std::fputs(report.c_str(), stderr);
    return end.exitStatus();
  } catch (const tabulon::RunFault& fault) {
    // A fault while the error trap itself was reporting one ends the run.
    return endAfterTrouble(*terminal, "fault " + std::to_string(fault.faultCode) + " in line " +
                                          std::to_string(fault.faultLine));
  } catch (const std::exception& problem) {
    return endAfterTrouble(*terminal, problem.what());
  }
}
