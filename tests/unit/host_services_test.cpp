// The host services of the real machine: the local clock as the stamps read it, the CP437 names
// of files and printouts reaching the system in the locale's encoding, and $HOME coming back.
#include "host/host_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "host/headless.h"
#include "tests/support/file_contents.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

TEST(HostClock, ReadsTheLocalTimeWithTheMonthFromOneAndTheYearInFull) {
  HeadlessPlatform host;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    ClockReading reading = host.clock();
    if (reading.second != local.tm_sec) continue;  // the second turned between the two reads
    EXPECT_EQ(reading.hour, local.tm_hour);
    EXPECT_EQ(reading.minute, local.tm_min);
    EXPECT_EQ(reading.month, local.tm_mon + 1);
    EXPECT_EQ(reading.day, local.tm_mday);
    EXPECT_EQ(reading.year, local.tm_year + 1900);
    EXPECT_GE(reading.month, 1);
    EXPECT_LE(reading.month, 12);
    return;
  }
  ADD_FAILURE() << "the clock never read the same second twice";
}

// Under a UTF-8 locale in a folder of its own; the locale, $HOME and the folder are put back.
class HostNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    const char* home = std::getenv("HOME");
    hadHome_ = home != nullptr;
    if (hadHome_) home_ = home;
    folder_ = fs::temp_directory_path() / ("tabulon-host-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::setlocale(LC_CTYPE, locale_.c_str());
    if (hadHome_) {
      setenv("HOME", home_.c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    fs::remove_all(folder_);
  }

  HeadlessPlatform host_;
  fs::path folder_;

 private:
  std::string locale_ = std::setlocale(LC_CTYPE, nullptr);
  bool hadHome_ = false;
  std::string home_;
};

TEST_F(HostNames, FilesAndPrintoutsAreNamedInTheLocalesEncoding) {
  const std::string folder = folder_.string() + "/";
  auto file = host_.createFile(folder + "caf\x82.QX", WriteMode::REPLACE_SAFELY);
  file->write("data");
  file->close();
  EXPECT_EQ(testing::contentsOf(folder_ / "café.QX"), "data");

  auto input = host_.openFile(folder + "caf\x82.QX");
  EXPECT_EQ(input->readByte(), 'd');

  auto printout = host_.openPrinter(folder + "\xE1.PRN", 80);
  printout->write("page\r\n");
  printout->close();
  EXPECT_EQ(testing::contentsOf(folder_ / "ß.PRN"), "page\r\n");
}

TEST_F(HostNames, TheHomeFolderComesBackAsCp437) {
  struct Case {
    const char* home;  // nullptr: not set
    std::optional<std::string> folder;
  };
  const Case cases[] = {
      {"/home/ana", "/home/ana"},
      {"/home/jos\xC3\xA9", "/home/jos\x82"},
      {"/home/\xE2\x82\xAC", std::nullopt},  // the euro sign has no CP437 form
      {"", std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.home) {
      setenv("HOME", c.home, 1);
    } else {
      unsetenv("HOME");
    }
    EXPECT_EQ(host_.homeFolder(), c.folder) << (c.home ? c.home : "(not set)");
  }
}

}  // namespace
}  // namespace tabulon
