// Reading the command line, and the printout of a file to standard output.
#include "app/command_line.h"

#include <charconv>
#include <cstdio>

#include "core/faults.h"
#include "core/sheet.h"
#include "host/files.h"
#include "host/headless.h"
#include "host/locale_text.h"
#include "io/data_file.h"
#include "io/error_trap.h"
#include "io/print_command.h"
#include "io/save_load.h"

namespace tabulon {

const char* const USAGE_LINE =
    "usage: tabulon [FILE] | --print FILE [--from COLUMN] [--width N] | --help | --version";

const char* const HELP_TEXT =
    "tabulon: a spreadsheet of 26 columns by 50 rows for the text terminal.\n"
    "\n"
    "  tabulon              start with an empty sheet\n"
    "  tabulon FILE         start, and load FILE after the title (.QX is added to a name\n"
    "                       without a point)\n"
    "  tabulon --print FILE write the printout of FILE to standard output, as PRINT writes\n"
    "                       it to a file, with Unix line ends\n"
    "      --from COLUMN    the first column printed (a letter; A unless given)\n"
    "      --width N        the printer width in characters (80 unless given); the\n"
    "                       printout holds N / 9 columns\n"
    "  tabulon --help       this text\n"
    "  tabulon --version    the version\n"
    "\n"
    "Inside the sheet, / opens the command menu and /H lists the commands.\n";

const char* const VERSION_TEXT = "tabulon 1.0\n";

namespace {

CommandLine usageError(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::USAGE_ERROR;
  line.problem = std::move(problem);
  return line;
}

bool readColumn(const std::string& text, int& column) {
  if (text.size() != 1) return false;
  int found = columnOfLetter(static_cast<unsigned char>(text[0]));
  if (found < 1 || found > GRID_COLS) return false;
  column = found;
  return true;
}

bool readWidth(const std::string& text, int& width) {
  int16_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  width = value;
  return true;
}

// Reports a fault as "tabulon: NAME: fault N (meaning) in line L".
void reportFault(const std::string& name, const RunFault& fault) {
  std::fprintf(stderr, "tabulon: %s: fault %d (%s) in line %d\n", name.c_str(), fault.faultCode,
               faultMeaning(fault.faultCode).c_str(), fault.faultLine);
}

class CollectedText : public OutputFile {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  void close() override {}
  std::string text;
};

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool printing = false, fromGiven = false, widthGiven = false, optionsEnded = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    std::string value;
    bool hasValue = false;
    if (size_t equals = argument.find('=');
        argument.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
      hasValue = true;
    }
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= arguments.size()) return false;
      value = arguments[++i];
      return true;
    };
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" && !hasValue) {
      line.action = CommandLine::Action::HELP;
      return line;
    } else if (argument == "--version" && !hasValue) {
      line.action = CommandLine::Action::VERSION;
      return line;
    } else if (argument == "--print") {
      printing = true;
      if (hasValue) files.push_back(value);
    } else if (argument == "--from") {
      if (!takeValue() || !readColumn(value, line.fromColumn)) {
        return usageError("--from needs a column letter A to Z");
      }
      fromGiven = true;
    } else if (argument == "--width") {
      if (!takeValue() || !readWidth(value, line.width)) {
        return usageError("--width needs a whole number from -32768 to 32767");
      }
      widthGiven = true;
    } else {
      return usageError("unknown option " + argument);
    }
  }
  if (files.size() > 1) return usageError("one file at most");
  if (!files.empty()) {
    // The sheet holds names in CP437, as it holds every text.
    std::optional<std::string> name = localeToCp437(files[0]);
    if (!name)
      return usageError("the file name " + files[0] +
                        " holds a character outside code page 437, which the "
                        "sheet cannot hold");
    line.file = *name;
  }
  if (printing) {
    if (line.file.empty()) return usageError("--print needs a file");
    line.action = CommandLine::Action::PRINT;
  } else if (fromGiven || widthGiven) {
    return usageError("--from and --width go with --print");
  }
  return line;
}

int printToStandardOutput(const CommandLine& line) {
  HeadlessPlatform headless;
  setPlatform(headless);
  resetSheetState();
  applySheetSize();
  std::string name = dataFileName(line.file);
  CollectedText printout;
  try {
    auto file = headless.openFile(name);
    readDataFile(*file);
    settleLoadedSheet();
    if (line.fromColumn > maxCol) {
      std::fprintf(stderr, "tabulon: %s: --from %c: the sheet has columns A to %c\n", name.c_str(),
                   columnLetter(line.fromColumn), lastColLetter);
      return 1;
    }
    writePrintout(printout, line.fromColumn, line.width, "\n", false);
  } catch (const RunFault& fault) {
    reportFault(name, fault);
    return 1;
  }
  bool written =
      std::fwrite(printout.text.data(), 1, printout.text.size(), stdout) == printout.text.size() &&
      std::fflush(stdout) == 0;
  if (!written) {
    reportFault("standard output",
                RunFault(faultCodeForErrno(errno, false), faultLines::FILE_WRITE));
    return 1;
  }
  return 0;
}

}  // namespace tabulon
