// Reading the command line, and the printout of a file to standard output.
#include "app/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/faults.h"
#include "core/sheet.h"
#include "host/files.h"
#include "host/headless.h"
#include "host/locale_text.h"
#include "io/csv_export.h"
#include "io/data_file.h"
#include "io/error_trap.h"
#include "io/print_command.h"
#include "io/save_load.h"

namespace tabulon {

const char* const USAGE_LINE = "Usage: tabulon [OPTION]... [FILE]";

const char* const HELP_TEXT =
    "Usage: tabulon [OPTION]... [FILE]\n"
    "A spreadsheet of 26 columns by 50 rows for the text terminal. With FILE, the\n"
    "sheet is loaded from FILE after the title.\n"
    "\n"
    "      --print          write the printout of FILE to standard output (the\n"
    "                       lines PRINT writes to a file, Unix line ends) and exit\n"
    "      --from=COLUMN    with --print: the first column printed (a letter;\n"
    "                       A unless given)\n"
    "      --width=N        with --print: the printer width in characters (80\n"
    "                       unless given); the printout holds N / 9 columns\n"
    "      --csv            write FILE to standard output as CSV and exit\n"
    "  -h, --help           display this help and exit\n"
    "  -V, --version        output version information and exit\n"
    "\n"
    "FILE is opened as typed when it exists; otherwise .QX is added to a name\n"
    "without a point. With --print and --csv, FILE may be - for standard input;\n"
    "their labels are written in the locale's character set.\n"
    "\n"
    "Inside the sheet, / opens the command menu, /H lists the commands and /Q quits.\n"
    "\n"
    "Exit status: 0 if OK, 1 if a file could not be read or written, 2 for a\n"
    "mistake on the command line. See tabulon(1) for more.\n";

const char* const VERSION_TEXT =
    "tabulon " TABULON_VERSION
    "\n"
    "Copyright (C) 2026 The Tabulon authors.\n"
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

namespace {

// Starts from a fresh CommandLine, so whatever was read before the mistake is dropped and file,
// fromColumn and width are back at their defaults.
CommandLine usageError(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::USAGE_ERROR;
  line.problem = std::move(problem);
  return line;
}

// Writes `column` only on success. The cast keeps a byte above 127 from reaching columnOfLetter as
// a negative number, and the range check turns down whatever it maps outside 1 to GRID_COLS.
bool readColumn(const std::string& text, int& column) {
  if (text.size() != 1) return false;
  int found = columnOfLetter(static_cast<unsigned char>(text[0]));
  if (found < 1 || found > GRID_COLS) return false;
  column = found;
  return true;
}

bool readWidth(const std::string& text, int& width) {
  int16_t value = 0;
  // The whole text must be one decimal number that fits int16_t: 40000 comes back as out of range,
  // and for "80x" the reading stops at the x, so `end` falls short. An empty text, a leading blank
  // or a plus sign fails too, while a negative number passes.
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

// The long options; a unique beginning of one names it, as with getopt_long.
constexpr std::string_view LONG_OPTIONS[] = {"--help", "--version", "--print",
                                             "--csv",  "--from",    "--width"};

// The long option that `typed` names, or "" when it names none or more than one.
std::string_view longOption(std::string_view typed) {
  std::string_view found;
  for (std::string_view option : LONG_OPTIONS) {
    // A full name wins at once, so it would stay usable even if a longer option began with it.
    if (option == typed) return option;
    if (option.substr(0, typed.size()) == typed) {
      // A second match makes the beginning ambiguous. "--v" fits only --version, but "--=x"
      // arrives here as "--", which begins every option, and so names none.
      if (!found.empty()) return {};
      found = option;
    }
  }
  return found;
}

// Labels for --print and --csv: in the locale's encoding, or the CP437 bytes as held when the
// environment's locale is plain ASCII (the C locale).
std::string labelInLocale(std::string_view cp437) {
  // Being static, the answer is worked out at the first label and kept for the rest of the run.
  static const bool asHeld = environmentLocaleIsPlainAscii();
  return asHeld ? std::string(cp437) : cp437ToLocale(cp437);
}

// Collects the printout with its texts in the locale's encoding; line ends stay as they are.
class CollectedPrintout : public OutputFile {
 public:
  // Each piece is converted by itself. CP437 has one byte per character, so a cut between two
  // writes cannot split one.
  void write(std::string_view bytes) override { text.append(labelInLocale(bytes)); }
  void close() override {}
  std::string text;
};

bool writeOut(std::string_view bytes) {
  errno = 0;
  // fwrite may only fill the buffer; without the flush a full disk would go unnoticed here.
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
                 std::fflush(stdout) == 0;
  // Both callers turn errno into their message, so a failure that left it at 0 must not read as
  // success.
  if (!written && errno == 0) errno = EIO;
  return written;
}

}  // namespace

// Reads the arguments from left to right; help, version or a mistake returns at once. Checks that
// involve several options wait until the loop is over, so their order is free: "--width=100
// --print budget" is accepted like "--print budget --width=100".
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool printing = false, csv = false, fromGiven = false, widthGiven = false, optionsEnded = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    // A lone "-" is shorter than two characters and so counts as a file, as does an empty
    // argument. After "--" even a name that begins with a hyphen does.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      files.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument[1] != '-') {
      // Short options, grouped as getopt allows (-hV): the first of them decides, since each
      // ends the reading; a letter that is no option is named.
      const char letter = argument[1];
      if (letter != 'h' && letter != 'V') {
        return usageError(std::string("invalid option -- '") + letter + "'");
      }
      line.action = letter == 'h' ? CommandLine::Action::HELP : CommandLine::Action::VERSION;
      return line;
    }
    std::string value;
    bool hasValue = false;
    // Only the first "=" splits, so a value may hold more of them. "--from=" has an empty value,
    // which is refused later instead of being taken from the next argument.
    if (size_t equals = argument.find('='); equals != std::string::npos) {
      value = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
      hasValue = true;
    }
    const std::string_view option = longOption(argument);
    // Quotes the argument as typed, since `argument` has lost its value by now.
    if (option.empty()) return usageError("unrecognized option '" + arguments[i] + "'");
    // For the form "--from C": moving `i` on uses up the next argument, so the loop does not take
    // it for a file. It is taken whatever it looks like, so "--width -5" gives -5.
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= arguments.size()) return false;
      value = arguments[++i];
      return true;
    };
    if ((option == "--help" || option == "--version") && hasValue) {
      return usageError("option '" + std::string(option) + "' doesn't allow an argument");
    } else if (option == "--help") {
      line.action = CommandLine::Action::HELP;
      return line;
    } else if (option == "--version") {
      line.action = CommandLine::Action::VERSION;
      return line;
    } else if (option == "--print" || option == "--csv") {
      (option == "--print" ? printing : csv) = true;
      // "--print=budget" puts its value among the files, so "--print=budget other" counts as two
      // names and is refused below.
      if (hasValue) files.push_back(value);
    } else if (option == "--from") {
      if (!takeValue() || !readColumn(value, line.fromColumn)) {
        return usageError("--from needs a column letter A to Z");
      }
      fromGiven = true;
    } else {
      if (!takeValue() || !readWidth(value, line.width)) {
        return usageError("--width needs a whole number from -32768 to 32767");
      }
      widthGiven = true;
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
    // From here on the name is CP437. fileToOpen turns it back to look at the disk, and
    // writeToStandardOutput to show it in messages.
    line.file = *name;
  }
  if (printing && csv) return usageError("--print and --csv cannot be given together");
  // The flags are needed because the defaults hide what was typed: "--width=80" without --print is
  // a mistake too.
  if ((fromGiven || widthGiven) && !printing) {
    return usageError("--from and --width go with --print");
  }
  if (printing || csv) {
    // Catches both a missing name and the empty one that "--print=" leaves.
    if (line.file.empty())
      return usageError(printing ? "--print needs a file" : "--csv needs a file");
    line.action = printing ? CommandLine::Action::PRINT : CommandLine::Action::CSV;
  } else if (line.file == "-") {
    return usageError("the sheet reads its keys from standard input: - goes with --print or --csv");
  }
  return line;
}

std::string fileToOpen(const std::string& typed) {
  // A folder of the same name (budget/ beside budget.QX) does not count: it cannot be loaded.
  const std::filesystem::path onDisk = cp437ToLocale(typed);
  std::error_code ignored;
  // With an error code these calls return false instead of throwing, so a path whose existence
  // cannot be checked goes on to the data-file rule.
  if (std::filesystem::exists(onDisk, ignored) && !std::filesystem::is_directory(onDisk, ignored)) {
    // Returns the CP437 name, not `onDisk`, so both ways out give the same encoding.
    return typed;
  }
  return dataFileName(typed);
}

int showText(const char* text) {
  if (writeOut(text)) return 0;
  std::fprintf(stderr, "tabulon: write error: %s\n", std::strerror(errno));
  return 1;
}

// The whole output is gathered in memory before the first byte is written, so a fault while
// loading leaves standard output empty.
int writeToStandardOutput(const CommandLine& line) {
  HeadlessPlatform headless;
  setPlatform(headless);
  resetSheetState();
  applySheetSize();
  const bool standardInput = line.file == "-";
  // Standard input bypasses fileToOpen, which would treat "-" as an ordinary name.
  const std::string name = standardInput ? "/dev/stdin" : fileToOpen(line.file);
  const std::string shown = standardInput ? "standard input" : cp437ToLocale(name);
  std::string output;
  try {
    auto file = headless.openFile(name);
    readDataFile(*file);
    settleLoadedSheet();
    if (line.action == CommandLine::Action::CSV) {
      output = sheetAsCsv(labelInLocale);
    } else {
      // The command line could check only for A to Z; the sheet's own last column counts here,
      // after loading. In a sheet that ends at H, --from=K gets this far and is refused.
      if (line.fromColumn > maxCol) {
        std::fprintf(stderr, "tabulon: %s: --from %c: the sheet has columns A to %c\n",
                     shown.c_str(), columnLetter(line.fromColumn), lastColLetter);
        return 1;
      }
      CollectedPrintout printout;
      writePrintout(printout, line.fromColumn, line.width, "\n", false);
      output = std::move(printout.text);
    }
  } catch (const RunFault& fault) {
    reportFault(shown, fault);
    return 1;
  }
  if (!writeOut(output)) {
    // writeOut returns false instead of throwing, so a RunFault is built from errno to give this
    // failure the same message form as a fault in loading.
    reportFault("standard output",
                RunFault(faultCodeForErrno(errno, false), faultLines::FILE_WRITE));
    return 1;
  }
  return 0;
}

}  // namespace tabulon
