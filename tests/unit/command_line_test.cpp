// Reading the command line: each form, the short options and unique beginnings of long ones, and
// the mistakes that end in the usage line.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <clocale>

namespace tabulon {
namespace {

using Action = CommandLine::Action;

// Besides the plain forms, the rows pin down precedence: help or version wins as soon as it is
// met, so "--help" hides a later "--bogus" and "-V" beats the "-h" after it.
TEST(CommandLineParsing, Forms) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string file;
    // Columns count from A as 1, so "c" expects 3 and Z expects 26 in either case. The 1 and 80 in
    // the other rows are the values expected when the options are not given.
    int from, width;
  } cases[] = {
      {{}, Action::RUN, "", 1, 80},
      {{"budget"}, Action::RUN, "budget", 1, 80},
      {{"--", "--odd"}, Action::RUN, "--odd", 1, 80},
      {{"--print", "b.QX"}, Action::PRINT, "b.QX", 1, 80},
      {{"--print", "-"}, Action::PRINT, "-", 1, 80},
      {{"--csv", "b"}, Action::CSV, "b", 1, 80},
      {{"-", "--csv"}, Action::CSV, "-", 1, 80},
      {{"--csv=b"}, Action::CSV, "b", 1, 80},
      {{"--pr", "b", "--fr", "c", "--w=9"}, Action::PRINT, "b", 3, 9},
      {{"b", "--print"}, Action::PRINT, "b", 1, 80},
      {{"--print", "b", "--from", "c", "--width", "40"}, Action::PRINT, "b", 3, 40},
      {{"--print=b", "--from=Z", "--width=-9"}, Action::PRINT, "b", 26, -9},
      {{"--print=b", "--from=A", "--width=32767"}, Action::PRINT, "b", 1, 32767},
      {{"--print=b", "--from=z", "--width=-32768"}, Action::PRINT, "b", 26, -32768},
      {{"--help", "--bogus"}, Action::HELP, "", 1, 80},
      {{"x", "--version"}, Action::VERSION, "", 1, 80},
      {{"-h"}, Action::HELP, "", 1, 80},
      {{"-V", "-h"}, Action::VERSION, "", 1, 80},
      {{"-hV"}, Action::HELP, "", 1, 80},
      {{"-Vx"}, Action::VERSION, "", 1, 80},
      {{"--he"}, Action::HELP, "", 1, 80},
      {{"--v"}, Action::VERSION, "", 1, 80},
  };
  for (const Case& c : cases) {
    CommandLine line = parseCommandLine(c.arguments);
    std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(line.action, c.action) << shown;
    EXPECT_EQ(line.file, c.file) << shown;
    EXPECT_EQ(line.fromColumn, c.from) << shown;
    EXPECT_EQ(line.width, c.width) << shown;
  }
}

// Several rows sit just past one that Forms accepts: width 32768 against 32767, "-xh" against
// "-hV", and "--printx" against "--pr", since a longer word is no beginning of an option. "--from"
// and "--width" need "--print" beside them.
TEST(CommandLineParsing, MistakesAreUsageErrors) {
  const std::vector<std::string> mistakes[] = {
      {"--bogus"},
      {"-p"},
      {"a", "b"},
      {"--print"},
      {"--print", "b", "--from"},
      {"--print", "b", "--from", "AA"},
      {"--print", "b", "--from", "1"},
      {"--print", "b", "--from", "@"},  // the codes either side of the letters
      {"--print", "b", "--from", "["},
      {"--print", "b", "--from", "`"},
      {"--print", "b", "--from", "{"},
      {"--print", "b", "--width", "32768"},
      {"--print", "b", "--width", ""},
      {"--print", "b", "--width", "99999"},
      {"--print", "b", "--width", "4x"},
      {"b", "--width", "40"},
      {"--help=yes"},
      {"-xh"},
      {"-"},
      {"--", "-"},
      {"--printx", "b"},
      {"--print", "b", "--=40"},  // "--" begins every long option
      {"--print", "b", "--csv"},
      {"--csv", "b", "--width", "40"},
      {"--csv"},
  };
  for (const auto& arguments : mistakes) {
    CommandLine line = parseCommandLine(arguments);
    EXPECT_EQ(line.action, Action::USAGE_ERROR) << ::testing::PrintToString(arguments);
    // Only the presence of a message is checked, so its wording can change freely.
    EXPECT_FALSE(line.problem.empty());
  }
}

TEST(CommandLineParsing, FileNamesComeInFromTheLocaleAsCp437) {
  // Copied into a string because a later setlocale call may overwrite the buffer it returned.
  std::string earlier = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  // The é arrives as the UTF-8 bytes C3 A9 and has to leave as the single CP437 byte 82.
  EXPECT_EQ(parseCommandLine({"caf\u00E9"}).file, "caf\x82");
  EXPECT_EQ(parseCommandLine({"--print", "\u00C9t\u00E9.QX"}).file, "\x90t\x82.QX");
  for (const char* name : {"\u20AC.QX", "caf\xE9"}) {  // no CP437 form; Latin-1 bytes are no UTF-8
    CommandLine line = parseCommandLine({name});
    EXPECT_EQ(line.action, Action::USAGE_ERROR) << name;
    // The message must repeat the name byte for byte as it was given, even when it is not valid
    // UTF-8.
    EXPECT_NE(line.problem.find(name), std::string::npos) << line.problem;
  }
  // The locale belongs to the whole process, so later tests would otherwise run under this one. A
  // failed EXPECT does not leave the test, so this line is still reached.
  std::setlocale(LC_CTYPE, earlier.c_str());
}

}  // namespace
}  // namespace tabulon
