// The emergency copy in the ways terminals are really lost: the pane or the whole tmux server
// killed with the program as the pane's own process or as a job of an interactive bash, two
// hang-ups a millisecond apart, and a hang-up then SIGTERM while a large sheet is being copied.
// Each must leave one complete RESCUE.QX holding the sheet, and no temporary file.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/support/file_contents.h"
#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// A full sheet of 26 x 50 equations of 5,199 characters each, the TOTAL of the whole grid (a
// data file of 6.8 MB, so that the copy takes a while): its data file, and the same file after
// a label "x" has been typed into A01.
struct LargeSheet {
  std::string file;
  std::string afterLabelInA01;

  LargeSheet() {
    std::string equation;
    for (int column = 0; column < 26; ++column) {
      for (int row = 1; row <= 50; ++row) {
        if (!equation.empty()) equation += '+';
        equation += static_cast<char>('A' + column);
        equation += (row < 10 ? "0" : "") + std::to_string(row);
      }
    }
    const std::string header = "50,26,\"2\",\" \",\"ON\"\r\n";
    const std::string cell = "\"G\",\"" + equation + "\",0\r\n";
    std::string cells;
    for (int i = 1; i < 50 * 26; ++i) cells += cell;
    file = header + cell + cells;
    afterLabelInA01 = header + "\"!\",\"x\",0\r\n" + cells;
  }
};

// A handle on the running program that stays its own after the program ends, so that a pid
// taken again by another process is never mistaken for the program.
class ProgramHandle {
 public:
  explicit ProgramHandle(pid_t pid)
      : fd_(pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1) {}
  ~ProgramHandle() {
    if (fd_ >= 0) close(fd_);
  }
  ProgramHandle(const ProgramHandle&) = delete;
  ProgramHandle& operator=(const ProgramHandle&) = delete;

  bool valid() const { return fd_ >= 0; }
  // Sends the signal to the program, never to a process that took its pid since.
  bool signal(int number) const {
    return fd_ >= 0 && syscall(SYS_pidfd_send_signal, fd_, number, nullptr, 0) == 0;
  }
  // True once the program has ended, waiting up to `limit` for it.
  bool ended(std::chrono::milliseconds limit) const {
    pollfd ending{fd_, POLLIN, 0};
    return fd_ >= 0 && poll(&ending, 1, static_cast<int>(limit.count())) == 1;
  }

 private:
  int fd_;
};

class Rescue : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tabulon-rescue-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::ofstream(folder_ / "large.QX", std::ios::binary) << sheet_.file;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The shell line that starts the program on the large sheet in the test's folder, its pid in
  // a file and its standard error kept; `exec` makes it the shell's own process.
  std::string programLine(bool exec) const {
    return std::string(exec ? "exec " : "") +
           "sh -c 'cd \"$0\" && echo $$ > pid && exec env -u LC_ALL " +
           "TERM=xterm-256color LANG=C.UTF-8 \"$1\" large.QX 2>err' " + quoted(folder_.string()) +
           " " + quoted(TABULON_EXECUTABLE);
  }

  // From the title box to the loaded sheet, then a change: the label x in A01.
  pid_t changeTheSheet(TmuxSession& session) {
    expectText(session, 20, 25, "Press SPACE to continue...");
    session.keys({"Space"});
    expectText(session, 1, 1, "A01= 0   A01+A02");
    session.type("'x");
    session.keys({"Enter"});
    expectText(session, 3, 4, "x");
    pid_t pid = 0;
    std::ifstream(folder_ / "pid") >> pid;
    EXPECT_GT(pid, 0);
    return pid;
  }

  // Waits for the program to end, then checks what it left: RESCUE.QX with the changed sheet,
  // byte for byte, and nothing else beside the test's own files.
  void expectOneCompleteCopy(const ProgramHandle& program) {
    ASSERT_TRUE(program.ended(std::chrono::seconds(10))) << "the program went on";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::string name = entry.path().filename().string();
      if (name != "large.QX" && name != "pid" && name != "err" && name != "status") {
        left.push_back(name);
      }
    }
    EXPECT_EQ(left, std::vector<std::string>{"RESCUE.QX"}) << contentsOf(folder_ / "err");
    EXPECT_TRUE(contentsOf(folder_ / "RESCUE.QX") == sheet_.afterLabelInA01)
        << "RESCUE.QX holds " << fs::file_size(folder_ / "RESCUE.QX") << " bytes, not the "
        << sheet_.afterLabelInA01.size() << " of the sheet";
    EXPECT_NE(contentsOf(folder_ / "err").find("a copy is in " + (folder_ / "RESCUE.QX").string()),
              std::string::npos)
        << contentsOf(folder_ / "err");
  }

  // The program under a shell that outlives it and writes its exit status to a file.
  std::string reportingStatus() const {
    return programLine(false) + "; echo $? > " + quoted((folder_ / "status").string()) +
           "; exec sleep 600";
  }

  // The exit status the shell around the program wrote, or -1.
  int exitStatus() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(folder_ / "status") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int status = -1;
    std::ifstream(folder_ / "status") >> status;
    return status;
  }

  const LargeSheet sheet_;
  fs::path folder_;
};

// An interactive bash in the pane, as a user has it; the program is started as its job.
std::string interactiveBash() {
  return "exec env -u LC_ALL TERM=xterm-256color LANG=C.UTF-8 PS1='$ ' bash --norc --noprofile -i";
}

TEST_F(Rescue, KillingThePaneOfTheProgramItself) {
  TmuxSession session(programLine(true));
  ProgramHandle program(changeTheSheet(session));
  ASSERT_TRUE(program.valid());
  session.killPane();
  expectOneCompleteCopy(program);
}

TEST_F(Rescue, KillingThePaneOfAnInteractiveBashWithTheProgramAsItsJob) {
  TmuxSession session(interactiveBash());
  expectText(session, 1, 1, "$ ");
  session.type(programLine(false));
  session.keys({"Enter"});
  ProgramHandle program(changeTheSheet(session));
  ASSERT_TRUE(program.valid());
  session.killPane();
  expectOneCompleteCopy(program);
}

TEST_F(Rescue, KillingTheServerOfAnInteractiveBashWithTheProgramAsItsJob) {
  std::optional<ProgramHandle> program;
  {
    TmuxSession session(interactiveBash());
    expectText(session, 1, 1, "$ ");
    session.type(programLine(false));
    session.keys({"Enter"});
    program.emplace(changeTheSheet(session));
    ASSERT_TRUE(program->valid());
  }  // the session kills its server
  expectOneCompleteCopy(*program);
}

TEST_F(Rescue, TwoHangUpsOneMillisecondApart) {
  TmuxSession session(reportingStatus());
  ProgramHandle program(changeTheSheet(session));
  ASSERT_TRUE(program.signal(SIGHUP));
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  program.signal(SIGHUP);
  expectOneCompleteCopy(program);
  EXPECT_EQ(exitStatus(), 128 + SIGHUP);
}

TEST_F(Rescue, AHangUpThenSigtermWhileTheLargeSheetIsCopied) {
  TmuxSession session(reportingStatus());
  ProgramHandle program(changeTheSheet(session));
  ASSERT_TRUE(program.signal(SIGHUP));
  // The copy is under way once the hidden file of the copy appears; without one seen, the
  // SIGTERM follows 200 us later.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() < deadline) {
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename().string().rfind(".RESCUE.QX.", 0) == 0) seen = true;
    }
    if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  program.signal(SIGTERM);
  expectOneCompleteCopy(program);
  EXPECT_EQ(exitStatus(), 128 + SIGHUP);
}

}  // namespace
}  // namespace tabulon::testing
