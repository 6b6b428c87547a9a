// The code NUL from a data file, as a cell's format, the global format and the WINDOW setting:
// not blank, shown and printed as any code without a meaning of its own, and saved back as read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/sheet.h"
#include "tests/support/code_printer.h"
#include "tests/support/file_contents.h"
#include "tests/support/scenario.h"

namespace tabulon {
namespace {

using testing::contentsOf;

// A sheet of 2 by 2 with `code` as the global format, the WINDOW setting and the format of a
// number (A01) and of an equation (A02); B01 follows the global format, B02 is blank.
std::string fileWith(char code) {
  const std::string item = std::string("\"") + code + "\"";
  return "2,2," + item + "," + item + ",\"ON\"\r\n" +  //
         item + ",\"\",2.5\r\n" +                      // A01
         "\"G\",\"\",1.25\r\n" +                       // B01
         item + ",\"A01*2\",5\r\n" +                   // A02
         "\"\",\"\",0\r\n";                            // B02
}

// The screen and the printout after loading the file with `code`, then computing and moving to
// A02.
struct Seen {
  std::string screen;
  std::string contentsOfA01;
  std::string contentsOfA02;
  std::string printed;
};

Seen loadAndLook(Scenario& s, char code) {
  std::ofstream(s.fake().folder() / "codes.QX", std::ios::binary) << fileWith(code);
  Seen seen;
  s.runOnSheet("/Lcodes{Enter}{Enter}");
  seen.contentsOfA01 = s.contentsLine();
  s.continueWith("/C{Down}");
  seen.contentsOfA02 = s.contentsLine();
  for (int row = 2; row <= 25; ++row) seen.screen += s.row(row) + "\n";
  s.continueWith("/PA");
  seen.printed = s.fake().printed();
  return seen;
}

TEST(NulCode, IsKeptAndSavedBackAsItWas) {
  const std::string file = fileWith('\0');
  ASSERT_EQ(std::count(file.begin(), file.end(), '\0'), 4);
  Scenario s;
  std::ofstream(s.fake().folder() / "codes.QX", std::ios::binary) << file;
  s.runOnSheet("/Lcodes{Enter}{Enter}");
  EXPECT_EQ(cellAt(1, 1).format, Code('\0'));
  EXPECT_FALSE(cellAt(1, 1).isBlank());
  EXPECT_TRUE(cellAt(1, 1).isNumber());
  EXPECT_TRUE(cellAt(1, 2).isEquation());
  EXPECT_TRUE(cellAt(2, 2).isBlank());
  EXPECT_EQ(globalFormat, Code('\0'));
  EXPECT_EQ(titleMode, Code('\0'));  // not taken for an empty setting
  s.continueWith("/Sagain{Enter}{Enter}");
  EXPECT_EQ(contentsOf(s.fake().folder() / "again.QX"), file);
}

TEST(NulCode, IsShownAndPrintedAsACodeWithoutAMeaningOfItsOwn) {
  Seen nul;
  {
    Scenario s;
    nul = loadAndLook(s, '\0');
  }
  Scenario s;
  const Seen other = loadAndLook(s, '$');
  EXPECT_EQ(nul.contentsOfA01, "A01= 2.5");
  EXPECT_EQ(nul.contentsOfA01, other.contentsOfA01);
  EXPECT_EQ(nul.contentsOfA02, "A02= 5   A01*2");
  EXPECT_EQ(nul.contentsOfA02, other.contentsOfA02);
  EXPECT_EQ(nul.screen, other.screen);
  EXPECT_NE(nul.screen.find("2 1/2"), std::string::npos) << nul.screen;  // thirty-seconds
  EXPECT_EQ(nul.printed, other.printed);
  EXPECT_NE(nul.printed.find("2 1/2"), std::string::npos) << nul.printed;
}

TEST(NulCode, CommandsThatGiveABlankCellTheGeneralCodeKeepIt) {
  const char* commands[] = {"+7{Enter}", "/E3+4{Enter}", "/Tb1{Enter}b1{Enter}",
                            "/Ab1{Enter}b1{Enter}"};
  for (const char* keys : commands) {
    Scenario s;
    s.runOnSheet("");
    cellAt(1, 1) = Cell{1.0f, "", '\0'};
    cellAt(2, 1) = Cell{7.0f, "", GENERAL_FORMAT};
    s.continueWith(keys);
    EXPECT_EQ(cellAt(1, 1).format, Code('\0')) << keys;
    EXPECT_EQ(cellAt(1, 1).value, 7.0f) << keys;
  }
}

}  // namespace
}  // namespace tabulon
