// The command line, as GNU programs read it: start the sheet (optionally on a file), print a
// file or write it as CSV without a screen, or show the help or the version.
#pragma once

#include <string>
#include <vector>

namespace tabulon {

struct CommandLine {
  enum class Action { RUN, PRINT, CSV, HELP, VERSION, USAGE_ERROR } action = Action::RUN;
  // RUN: loaded after the space bar when not empty; PRINT, CSV: the file written out, where "-"
  // is standard input. As typed: fileToOpen gives the name opened.
  std::string file;
  int fromColumn = 1;
  int width = 80;
  std::string problem;  // USAGE_ERROR: what was wrong
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

extern const char* const USAGE_LINE;
extern const char* const HELP_TEXT;
extern const char* const VERSION_TEXT;

// The name opened for a FILE typed on the command line: the name as typed when something other
// than a folder exists under it (/dev/stdin, a file without a point), otherwise the data-file
// rule (".QX" added to a name without a point).
std::string fileToOpen(const std::string& typed);

// --help and --version: writes `text` to standard output. Returns the exit status: 0, or 1
// after the write failed (reported on standard error).
int showText(const char* text);

// --print and --csv: loads the file without a screen and writes its printout (Unix line ends) or
// its CSV to standard output, labels in the locale's character set. Returns the exit status: 0,
// or 1 after a fault reported on standard error.
int writeToStandardOutput(const CommandLine& line);

}  // namespace tabulon
