// What the file commands leave open: no descriptor stays behind SAVE, LOAD, PRINT to a file, End
// during a printout, or a fault in the middle of any of them once its message has had its key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/faults.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

struct FileWork {
  const char* name;
  const char* keys;      // typed on the sheet, ending in the command's last answer
  const char* fault;     // the start of the fault message shown, or empty
  size_t failAfter = 0;  // a full disk after this many bytes of the next file written
};

void PrintTo(const FileWork& work, std::ostream* out) {
  *out << work.name;
}

class DescriptorsTest : public ::testing::TestWithParam<FileWork> {};

TEST_P(DescriptorsTest, NoneIsLeftOpen) {
  const FileWork& work = GetParam();
  Scenario s;
  std::ofstream(s.fake().folder() / "short.QX", std::ios::binary)
      << "2,2,\"I\",\" \",\"OFF\"\r\n\"G\",\"\",4\r\n";
  fs::create_directory(s.fake().folder() / "folder.QX");
  s.runOnSheet("+1{Enter}'a label{Enter}/Skept{Enter}{Enter}");
  const auto before = testing::openDescriptors();
  if (work.failAfter > 0) s.fake().failWritingAfter(work.failAfter, faultCodes::DISK_FULL);
  // A fault holds its file until the trap has had its key, so that a printer is closed only after
  // its message was shown: the key is in the same script.
  s.continueWith(std::string(work.keys) + "{Enter}");
  if (*work.fault) {
    bool shown = false;
    for (const auto& write : s.fake().writes) shown |= write.text.rfind(work.fault, 0) == 0;
    EXPECT_TRUE(shown) << work.fault;
  }
  EXPECT_EQ(s.contentsLine().rfind("A0", 0), 0u) << s.contentsLine();
  EXPECT_EQ(testing::openDescriptors(), before);
}

INSTANTIATE_TEST_SUITE_P(
    FileCommands, DescriptorsTest,
    ::testing::Values(FileWork{"Save", "/Sagain{Enter}{Enter}", ""},
                      FileWork{"SaveOverAnEarlierFile", "/Skept{Enter}{Enter}", ""},
                      FileWork{"Load", "/Lkept{Enter}{Enter}", ""},
                      FileWork{"PrintToAFile", "/Z{Enter}{Enter}{Enter}out.txt{Enter}{Enter}/PA",
                               ""},
                      FileWork{"EndDuringAPrintout",
                               "/Z{Enter}{Enter}{Enter}out.txt{Enter}{Enter}/PA{Ahead}{End}", ""},
                      FileWork{"LoadOfAMissingFile", "/Lnothing{Enter}{Enter}", "FILE NOT FOUND."},
                      FileWork{"LoadThatEndsTooEarly", "/Lshort{Enter}{Enter}", "ERROR  62 "},
                      FileWork{"LoadOfAFolder", "/Lfolder.QX{Enter}{Enter}", "ERROR  75 "},
                      FileWork{"SaveOntoAFolder", "/Sfolder.QX{Enter}{Enter}", "ERROR  75 "},
                      FileWork{"SaveThatFillsTheDisk", "/Skept{Enter}{Enter}", "ERROR  61 ", 10},
                      FileWork{"PrintThatFillsTheDevice",
                               "/Z{Enter}{Enter}{Enter}/dev/full{Enter}{Enter}/PA", "ERROR  61 "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tabulon
