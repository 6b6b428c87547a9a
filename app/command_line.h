// The command line: start the sheet (optionally on a file), print a file without a screen, or
// show the help or the version.
#pragma once

#include <string>
#include <vector>

namespace tabulon {

struct CommandLine {
  enum class Action { RUN, PRINT, HELP, VERSION, USAGE_ERROR } action = Action::RUN;
  std::string file;  // RUN: loaded after the space bar when not empty; PRINT: the file printed
  int fromColumn = 1;
  int width = 80;
  std::string problem;  // USAGE_ERROR: what was wrong
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const USAGE_LINE;
extern const char* const HELP_TEXT;
extern const char* const VERSION_TEXT;

// --print: loads the file without a screen and writes its printout to standard output with Unix
// line ends. Returns the exit status: 0, or 1 after a fault reported on standard error.
int printToStandardOutput(const CommandLine& line);

}  // namespace tabulon
