// The real program's command line: the help and the version, names opened as typed or by the
// data-file rule, standard input, the printout in the locale's character set, and CSV that
// Python's csv module reads back to the same texts and values.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/file_contents.h"
#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// A sheet of 2 rows by 3 columns: a label with a comma and CP437 letters (é is byte 130), numbers,
// a blank, an equation and a value with a long number text.
const char* const EXAMPLE_SHEET =
    "2,3,\"2\",\" \",\"ON\"\r\n\"!\",\"Caf\x82, ok\",0\r\n\"G\",\"\",12.5\r\n\"\",\"\",0\r\n"
    "\"2\",\"\",-3\r\n\"G\",\"B01*2\",25\r\n\"I\",\"\",.1000000014901161\r\n";
const char* const EXAMPLE_PRINTOUT = "\nCafé, ok    12.50\n   -3.00    25.00        0\n";

struct Finished {
  int status;
  std::string out, err;
};

class CommandLineOfTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tabulon-command-line-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    write("ex.QX", EXAMPLE_SHEET);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }

  // Runs a shell command in the folder, its standard input /dev/null unless it says otherwise.
  Finished shell(const std::string& command, const std::string& locale = "C.UTF-8") const {
    fs::path out = folder_ / "stdout", err = folder_ / "stderr";
    fs::remove(out);
    std::string input = command.find('<') == std::string::npos ? " </dev/null" : "";
    std::string line = "cd " + quoted(folder_.string()) + " && export LANG=" + locale +
                       " && unset LC_ALL && (" + command + ")" + input + " >" +
                       quoted(out.string()) + " 2>" + quoted(err.string());
    int status = std::system(line.c_str());
    std::string written = fs::exists(out) ? contentsOf(out) : "";
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, written, contentsOf(err)};
  }

  // The program run without a terminal; `redirections` may replace its standard input and send
  // its standard output elsewhere.
  Finished run(const std::string& arguments, const std::string& redirections = "",
               const std::string& locale = "C.UTF-8") const {
    return shell(quoted(TABULON_EXECUTABLE) + " " + arguments + " " + redirections, locale);
  }

  fs::path folder_;
};

TEST_F(CommandLineOfTheProgram, Cases) {
  write("budget", "1,1,\"2\",\" \",\"ON\"\r\n\"!\",\"as typed\",0\r\n");
  write("budget.QX", "1,1,\"2\",\" \",\"ON\"\r\n\"!\",\"with .QX\",0\r\n");
  fs::create_directory(folder_ / "plans");
  write("plans.QX", "1,1,\"2\",\" \",\"ON\"\r\n\"!\",\"not a dir\",0\r\n");
  const std::string usage = "Usage: tabulon [OPTION]... [FILE]\n";
  const std::string version = "tabulon " TABULON_VERSION "\n";
  struct Case {
    std::string arguments, redirections, locale;
    int status;
    std::string out;  // standard output begins with it
    std::string err;  // standard error holds it
  } cases[] = {
      {"-h", "", "C.UTF-8", 0, usage, ""},
      {"--help", "", "C.UTF-8", 0, usage, ""},
      {"--help", ">/dev/full", "C.UTF-8", 1, "", "write error"},
      {"-V", "", "C.UTF-8", 0, version, ""},
      {"--version", ">/dev/full", "C.UTF-8", 1, "", "write error"},
      {"--print -", "<ex.QX", "C.UTF-8", 0, EXAMPLE_PRINTOUT, ""},
      {"--print /dev/stdin", "<ex.QX", "C.UTF-8", 0, EXAMPLE_PRINTOUT, ""},
      {"--print ex", "", "C.UTF-8", 0, EXAMPLE_PRINTOUT, ""},
      {"--print ex --from B --width 18", "", "C.UTF-8", 0, "\n   12.50\n   25.00        0\n", ""},
      {"--print ex", "", "C", 0, "\nCaf\x82, ok    12.50\n", ""},
      {"--print budget", "", "C.UTF-8", 0, "\nas typed\n", ""},
      {"--print budget.QX", "", "C.UTF-8", 0, "\nwith .QX\n", ""},
      {"--print plans", "", "C.UTF-8", 0, "\nnot a dir\n", ""},
      {"--csv ex", "", "C.UTF-8", 0, "\"Café, ok\",12.5\r\n-3,25,.1000000014901161\r\n", ""},
      {"--csv ex", "", "C", 0, "\"Caf\x82, ok\",12.5\r\n", ""},
      {"--csv -", "<ex.QX", "C.UTF-8", 0, "\"Café, ok\",12.5\r\n", ""},
      {"--csv nothing", "", "C.UTF-8", 1, "", "tabulon: nothing.QX: fault 53 (file not found)"},
      {"--csv café", "", "C.UTF-8", 1, "", "tabulon: café.QX: fault 53"},
      {"--csv ex", ">/dev/full", "C.UTF-8", 1, "", "standard output: fault 61 (disk full)"},
      {"--print nothing", "", "C.UTF-8", 1, "", "fault 53 (file not found)"},
      {"--print ex --from D", "", "C.UTF-8", 1, "",
       "ex.QX: --from D: the sheet has columns A to C\n"},
      {"-", "", "C.UTF-8", 2, "", usage},
      {"--bogus", "", "C.UTF-8", 2, "", "unrecognized option '--bogus'\n" + usage},
      {"--print ex --csv", "", "C.UTF-8", 2, "", "Try 'tabulon --help'"},
      {"\xE2\x82\xAC.QX", "", "C.UTF-8", 2, "", "\xE2\x82\xAC.QX holds a character outside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments + " " + c.redirections + " LANG=" + c.locale);
    Finished finished = run(c.arguments, c.redirections, c.locale);
    EXPECT_EQ(finished.status, c.status) << finished.err;
    EXPECT_EQ(finished.out.substr(0, c.out.size()), c.out);
    EXPECT_NE(finished.err.find(c.err), std::string::npos) << finished.err;
    if (c.status == 0) {
      EXPECT_EQ(finished.err, "");
    }
  }
}

// Splits `text` at every `separator`; an empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

// The CSV read back by Python's csv module: the same labels, and numbers whose text reads back
// as the same single-precision values, with blanks as empty fields and nothing after the end.
TEST_F(CommandLineOfTheProgram, CsvReadsBackInPython) {
  // Row 1: labels with a comma, quotes, a lone quote, CP437 letters (£ 156, ü 129, ½ 171, ░ 176)
  // and leading blanks; row 2: negative numbers, a fraction, an exponent and an equation; row 3
  // blank; row 4: a number after a blank.
  std::string sheet = "4,4,\"2\",\" \",\"ON\"\r\n";
  sheet += "\"!\",\"a,b\",0\r\n\"!\",\"say \"\"hi\"\"\",0\r\n\"!\",\"\"\"\",0\r\n";
  sheet += "\"!\",\"  \x9c\x81\xab\xb0\",0\r\n";
  sheet += "\"G\",\"\",-3\r\n\"2\",\"\",-.25\r\n\"G\",\"\",.3333333432674408\r\n";
  sheet += "\"G\",\"A02*B02\",-1.000000020040877E+020\r\n";
  sheet +=
      std::string("\"\",\"\",0\r\n") + "\"\",\"\",0\r\n" + "\"\",\"\",0\r\n" + "\"\",\"\",0\r\n";
  sheet += "\"\",\"\",0\r\n\"I\",\"\",7\r\n\"\",\"\",0\r\n\"\",\"\",0\r\n";
  write("mixed.QX", sheet);
  ASSERT_EQ(run("--csv mixed >mixed.csv").status, 0);

  // Fields joined by the unit separator, records by the record separator.
  write("read.py",
        "import csv\n"
        "with open('mixed.csv', newline='', encoding='utf-8') as f:\n"
        "    rows = list(csv.reader(f, strict=True))\n"
        "print('\\x1e'.join('\\x1f'.join(row) for row in rows), end='')\n");
  Finished read = shell("python3 read.py");
  ASSERT_EQ(read.status, 0) << read.err;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& record : split(read.out, '\x1e')) rows.push_back(split(record, '\x1f'));

  ASSERT_EQ(rows.size(), 4u) << read.out;
  EXPECT_EQ(rows[0], (std::vector<std::string>{"a,b", "say \"hi\"", "\"", "  £ü½░"}));
  const std::vector<float> values = {-3.0f, -0.25f, 1.0f / 3.0f, -1e20f};
  ASSERT_EQ(rows[1].size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(std::strtof(rows[1][i].c_str(), nullptr), values[i]) << rows[1][i];
  }
  EXPECT_TRUE(rows[2].empty());
  EXPECT_EQ(rows[3], (std::vector<std::string>{"", "7"}));
}

// The interactive program opens an existing name without a point as typed, not with .QX added.
TEST_F(CommandLineOfTheProgram, TheSheetOpensAnExistingNameAsTyped) {
  write("plan", "1,1,\"2\",\" \",\"ON\"\r\n\"!\",\"typed\",0\r\n");
  write("plan.QX", "1,1,\"2\",\" \",\"ON\"\r\n\"!\",\"dotted\",0\r\n");
  TmuxSession session("cd " + quoted(folder_.string()) + " && " + tabulonCommand("xterm-256color") +
                      " plan");
  expectText(session, 20, 25, "Press SPACE to continue...");
  session.keys({"Space"});
  expectText(session, 3, 4, "typed");
}

}  // namespace
}  // namespace tabulon::testing
