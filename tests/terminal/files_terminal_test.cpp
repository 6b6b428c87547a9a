// Files through the real program: SAVE, QUIT and start again on a name and a label outside ASCII,
// PRINT to a file, and the emergency copy after a signal and a hang-up.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/file_contents.h"
#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// Waits until `path` exists and holds at least `size` bytes.
bool waitForFile(const fs::path& path, std::uintmax_t size = 1) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::error_code ignored;
  while (std::chrono::steady_clock::now() < deadline) {
    if (fs::exists(path, ignored) && fs::file_size(path, ignored) >= size) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool screenHas(const Screen& screen, const std::string& text) {
  return screen.dump().find(text) != std::string::npos;
}

// Ends the program with SIGTERM and waits until its shell reports the exit.
Screen terminated(const TmuxSession& session, const fs::path& pidFile) {
  pid_t pid = 0;
  std::ifstream(pidFile) >> pid;
  EXPECT_GT(pid, 0);
  if (pid > 0) {
    EXPECT_EQ(kill(pid, SIGTERM), 0);
  }
  bool satisfied = false;
  Screen after =
      session.waitFor([](const Screen& now) { return screenHas(now, "EXITED"); }, satisfied);
  EXPECT_TRUE(satisfied) << after.dump();
  return after;
}

// From the title box to a sheet changed since start: 42 in A01.
void changeA01To42(TmuxSession& session) {
  enterGrid(session);
  session.type("+42");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A01= 42");
}

class FilesOnTheTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tabulon-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Z: the printout goes to the file `name`, every other answer left at its default.
  static void printTo(TmuxSession& session, const std::string& name) {
    session.type("/Z");
    expectText(session, 1, 1, " 50:  Enter maximum row:");
    session.keys({"Enter", "Enter", "Enter"});
    expectText(session, 1, 1, "lpt1::  Enter file or device name");
    session.type(name);
    session.keys({"Enter", "Enter"});
  }

  // The program started in the test's folder, with `arguments` after its name.
  std::string inFolder(const std::string& arguments = "") const {
    return "cd " + quoted(folder_.string()) + " && " + tabulonCommand("xterm-256color") + " " +
           arguments;
  }

  // The program started in `work` (the test's folder unless named) from a shell that stays,
  // showing the exit status and standard error (kept in the test's folder) afterwards.
  std::string reportingExit(const std::string& pidFile, const fs::path& work = {},
                            const std::string& environment = "") const {
    const std::string err = quoted((folder_ / "err").string());
    return "cd " + quoted((work.empty() ? folder_ : work).string()) +
           "; sh -c 'echo $$ > \"$0\"; exec env -u LC_ALL " + environment +
           " TERM=xterm-256color LANG=C.UTF-8 \"$1\"' " + quoted(pidFile) + " " +
           quoted(TABULON_EXECUTABLE) + " 2>" + err + "; echo \"EXITED $?\"; cat " + err +
           "; exec sleep 600";
  }

  fs::path folder_;
};

// The accent goes into the file as CP437, and into the file's name in the locale's UTF-8.
TEST_F(FilesOnTheTerminal, SaveQuitAndStartAgainOnANameAndALabelWithAnAccent) {
  {
    TmuxSession session(inFolder());
    enterGrid(session);
    session.type("'caf\xC3\xA9");  // é typed in a UTF-8 terminal
    session.keys({"Enter"});
    expectText(session, 1, 1, "A01=caf\xC3\xA9");
    session.type("/S");
    expectText(session, 1, 1, "Default = SAVED   Enter filespec");
    session.type("caf\xC3\xA9");
    session.keys({"Enter"});
    expectText(session, 1, 1, "Insert disk in specified or default drive; press any key:");
    session.keys({"Space"});
    expectText(session, 1, 1, "A01=caf\xC3\xA9");
    session.type("/Q");
  }
  ASSERT_TRUE(waitForFile(folder_ / "caf\xC3\xA9.QX"));
  std::string saved = contentsOf(folder_ / "caf\xC3\xA9.QX");
  EXPECT_NE(saved.find("\"!\",\"caf\x82\",0\r\n"), std::string::npos)
      << "the label is stored as CP437 byte 130";

  TmuxSession again(inFolder("caf\xC3\xA9"));
  expectText(again, 20, 25, "Press SPACE to continue...");
  again.keys({"Space"});
  Screen loaded = expectText(again, 1, 1, "A01=caf\xC3\xA9");
  EXPECT_EQ(loaded.text(3, 4, 4), "caf\xC3\xA9");
  again.type("/L");
  expectText(again, 1, 1, "Default = caf\xC3\xA9.QX   Enter filespec");
}

// The destination's name reaches the system in the locale's UTF-8, as a data file's does.
TEST_F(FilesOnTheTerminal, PrintToAFile) {
  TmuxSession session(inFolder());
  enterGrid(session);
  session.type("+12.5");
  session.keys({"Enter"});
  printTo(session, "r\xC3\xA9sum\xC3\xA9.txt");
  expectText(session, 1, 1, "A01= 12.5");
  session.type("/P");
  expectText(session, 1, 1, "Starting column (A-Z): ");
  session.type("a");
  expectText(session, 1, 1, "A01= 12.5");
  ASSERT_TRUE(waitForFile(folder_ / "r\xC3\xA9sum\xC3\xA9.txt", 2 + 10 + 49 * 2));
  std::string printed = contentsOf(folder_ / "r\xC3\xA9sum\xC3\xA9.txt");
  std::string expected = "\r\n   12.50\r\n";
  for (int row = 2; row <= 50; ++row) expected += "\r\n";
  EXPECT_EQ(printed, expected);
}

// A warning stays on screen a moment, in which nothing is read: a resize and a key that come then
// are answered as soon as it ends. A wait that misses the moment only tests the usual path.
TEST_F(FilesOnTheTerminal, AResizeAndAKeyWhileAWarningIsReadAreAnsweredAfterIt) {
  TmuxSession session(inFolder());
  enterGrid(session);
  printTo(session, "out.txt");
  expectText(session, 1, 1, "A01=(blank)");
  session.recordOutput((folder_ / "output").string());
  session.type("/P");
  expectText(session, 1, 1, "Starting column (A-Z): ");
  auto warned = [](const Screen& now) {
    return now.row(1).find("...OUT OF RANGE") != std::string::npos;
  };
  bool satisfied = false;
  session.type("!");
  session.waitFor(warned, satisfied, std::chrono::milliseconds(2000));
  session.resize(60, 20);
  expectText(session, 1, 1, "Tabulon needs a terminal of at");
  session.resize(80, 25);
  expectText(session, 1, 1, "Starting column (A-Z): ");
  session.type("?");
  session.waitFor(warned, satisfied, std::chrono::milliseconds(2000));
  session.type("a");
  expectText(session, 1, 1, "A01=(blank)");
  EXPECT_TRUE(waitForFile(folder_ / "out.txt"));
  // Each warning reached the terminal, however briefly it stood.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the recording catches up
  const std::string output = contentsOf(folder_ / "output");
  const std::size_t first = output.find("...OUT OF RANGE");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(output.find("...OUT OF RANGE", first + 1), std::string::npos);
}

TEST_F(FilesOnTheTerminal, AKilledSessionLeavesTheSheetInRescueQx) {
  fs::path pidFile = folder_ / "pid";
  TmuxSession session(reportingExit(pidFile.string()));
  changeA01To42(session);
  Screen after = terminated(session, pidFile);
  EXPECT_FALSE(screenHas(after, "EXITED 0")) << after.dump();
  std::string err = contentsOf(folder_ / "err");
  EXPECT_NE(err.find((folder_ / "RESCUE.QX").string()), std::string::npos) << err;
  EXPECT_NE(contentsOf(folder_ / "RESCUE.QX").find("\"G\",\"\",42\r\n"), std::string::npos);
  // A sheet that came from no file is copied privately.
  EXPECT_EQ(fs::status(folder_ / "RESCUE.QX").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(FilesOnTheTerminal, AHangUpLeavesTheSheetInRescueQxBesideAnEarlierOne) {
  std::ofstream(folder_ / "RESCUE.QX") << "earlier";
  {
    TmuxSession session(inFolder());
    enterGrid(session);
    session.type("'kept");
    session.keys({"Enter"});
    expectText(session, 1, 1, "A01=kept");
  }  // the session ends: the program's terminal hangs up
  ASSERT_TRUE(waitForFile(folder_ / "RESCUE1.QX", 1000));
  EXPECT_EQ(contentsOf(folder_ / "RESCUE.QX"), "earlier");
  EXPECT_NE(contentsOf(folder_ / "RESCUE1.QX").find("\"!\",\"kept\",0\r\n"), std::string::npos);
}

TEST_F(FilesOnTheTerminal, AChangedSheetThatNoFolderTakesIsReportedAsLost) {
  fs::path pidFile = folder_ / "pid";
  fs::path work = folder_ / "work";
  fs::create_directory(work);
  TmuxSession session(
      reportingExit(pidFile.string(), work, "HOME=" + (folder_ / "no-home").string()));
  enterGrid(session);
  fs::remove(work);  // the current folder is gone: no file can be made in it
  session.type("+42");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A01= 42");
  Screen after = terminated(session, pidFile);
  EXPECT_FALSE(screenHas(after, "EXITED 0")) << after.dump();
  EXPECT_NE(contentsOf(folder_ / "err").find("no copy could be written"), std::string::npos);
}

// $HOME is in the locale's UTF-8: the copy is made there under that name, and reported so.
TEST_F(FilesOnTheTerminal, ACopyGoesToAHomeNamedWithAnAccentWhenTheFolderTakesNoFile) {
  fs::path pidFile = folder_ / "pid";
  fs::path work = folder_ / "work";
  fs::path home = folder_ / "caf\xC3\xA9";
  fs::create_directory(work);
  fs::create_directory(home);
  TmuxSession session(reportingExit(pidFile.string(), work, "HOME=" + home.string()));
  enterGrid(session);
  fs::remove(work);  // the current folder is gone: no file can be made in it
  session.type("+42");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A01= 42");
  terminated(session, pidFile);
  EXPECT_NE(contentsOf(home / "RESCUE.QX").find("\"G\",\"\",42\r\n"), std::string::npos);
  std::string err = contentsOf(folder_ / "err");
  EXPECT_NE(err.find("a copy is in " + (home / "RESCUE.QX").string()), std::string::npos) << err;
}

TEST_F(FilesOnTheTerminal, CtrlCInTheEnlargeScreenCopiesAChangedSheetAsSigintWould) {
  fs::path pidFile = folder_ / "pid";
  TmuxSession session(reportingExit(pidFile.string()));
  changeA01To42(session);
  session.resize(60, 20);
  expectText(session, 1, 1, "Tabulon needs a terminal of at");
  session.keys({"C-c"});
  bool satisfied = false;
  Screen after =
      session.waitFor([](const Screen& now) { return screenHas(now, "EXITED 130"); }, satisfied);
  EXPECT_TRUE(satisfied) << after.dump();
  std::string err = contentsOf(folder_ / "err");
  EXPECT_NE(err.find("a copy is in " + (folder_ / "RESCUE.QX").string()), std::string::npos) << err;
  EXPECT_NE(contentsOf(folder_ / "RESCUE.QX").find("\"G\",\"\",42\r\n"), std::string::npos);
}

TEST_F(FilesOnTheTerminal, NoChangesNoCopy) {
  fs::path pidFile = folder_ / "pid";
  TmuxSession session(reportingExit(pidFile.string()));
  enterGrid(session);
  terminated(session, pidFile);
  EXPECT_FALSE(fs::exists(folder_ / "RESCUE.QX"));
}

TEST_F(FilesOnTheTerminal, AFileNamedOnTheCommandLineIsLoadedAfterTheSpaceBar) {
  std::ofstream(folder_ / "book.QX", std::ios::binary)
      << "1,2,\"2\",\" \",\"ON\"\r\n\"!\",\"named\",0\r\n\"G\",\"\",3\r\n";
  TmuxSession session(inFolder("book"));
  expectText(session, 20, 25, "Press SPACE to continue...");
  session.keys({"Space"});
  expectText(session, 1, 1, "A01=named");
  session.type("/S");
  expectText(session, 1, 1, "Default = book.QX   Enter filespec");

  TmuxSession missing(inFolder("nothing"));
  expectText(missing, 20, 25, "Press SPACE to continue...");
  missing.keys({"Space"});
  expectText(missing, 1, 1, "FILE NOT FOUND.  Press return to continue:");
  missing.keys({"Enter"});
  expectText(missing, 1, 1, "A01=(blank)");
}

}  // namespace
}  // namespace tabulon::testing
