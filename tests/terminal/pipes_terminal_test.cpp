// FIFOs and devices through the real program: the command's own message while the open waits,
// a reader that leaves in the middle of SAVE or PRINT, End during a PRINT to a slow reader and
// during a LOAD from a slow writer, LOAD of an endless device, and a hang-up or signal during a
// LOAD that ends the run with the emergency copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "tests/support/file_contents.h"
#include "tests/terminal/tabulon_session.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// The program on a sheet of 26 x 50 labels of 70 characters (about 100 KiB saved or printed at
// the widest), started in a folder with the FIFO pipe.fifo.
class Pipes : public ::testing::Test {
 protected:
  void SetUp() override {
    // A test thread that writes to a FIFO whose reader left gets EPIPE, not the signal.
    signal(SIGPIPE, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "tabulon-pipes-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    ASSERT_EQ(mkfifo((folder_ / "pipe.fifo").c_str(), 0600), 0);
    std::ofstream file(folder_ / "labels.QX", std::ios::binary);
    file << "50,26,\"2\",\" \",\"ON\"\r\n";
    for (int cell = 0; cell < 50 * 26; ++cell) {
      file << "\"!\",\"" << std::string(70, static_cast<char>('a' + cell % 26)) << "\",0\r\n";
    }
  }
  void TearDown() override {
    stop_ = true;
    // A helper may still wait in its open of the FIFO when the program ended before opening its
    // own end (a slow start, a failed step): opening both ends here lets that open return, and
    // the helper then sees the end of the file or a pipe without a reader.
    const std::string fifo = (folder_ / "pipe.fifo").string();
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    if (reader >= 0) close(reader);
    if (helper_.joinable()) helper_.join();
    fs::remove_all(folder_);
  }

  std::string program() const {
    return "cd " + quoted(folder_.string()) + " && " + tabulonCommand("xterm-256color") +
           " labels.QX";
  }

  void startOnSheet(TmuxSession& session) {
    expectText(session, 20, 25, "Press SPACE to continue...");
    session.keys({"Space"});
    expectText(session, 1, 1, "A01=aaaa");
  }

  // Z: every column on a line (240 characters), printed to the FIFO.
  void printToTheFifo(TmuxSession& session) {
    session.type("/Z");
    session.keys({"Enter", "Enter"});
    session.type("240");
    session.keys({"Enter"});
    session.type("pipe.fifo");
    session.keys({"Enter", "Enter"});
    expectText(session, 1, 1, "A01=aaaa");
  }

  // PRINT to the FIFO started: its message shows, while the open waits for a reader.
  void startPrint(TmuxSession& session) {
    session.type("/P");
    session.keys({"Enter"});
    expectText(session, 1, 1, "Printing 240  columns to pipe.fifo...");
  }

  // LOAD from the FIFO started: its message shows, while the open waits for a writer.
  void startLoad(TmuxSession& session) {
    session.type("/Lpipe.fifo");
    session.keys({"Enter", "Enter"});
    expectText(session, 1, 1, "Loading data from pipe.fifo");
  }

  // SIGTERM to the program.
  void terminate(TmuxSession& session) {
    pid_t program = std::atoi(session.format("#{pane_pid}").c_str());
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, SIGTERM), 0);
  }

  // The emergency copy, once the program has renamed it into place; empty when none came.
  std::string copyLeft() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(folder_ / "RESCUE.QX") && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return contentsOf(folder_ / "RESCUE.QX");
  }

  // Writes blanks to the FIFO in its own thread, 1 KiB every 10 ms, until `stop_` or until the
  // reader leaves: a data file that never ends.
  void feedPipeSlowly() {
    helper_ = std::thread([this] {
      // Without a reader yet the open fails at once: tried until the program opens its end.
      int fd = -1;
      while (fd < 0 && !stop_) {
        fd = open((folder_ / "pipe.fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (fd >= 0) fcntl(fd, F_SETFL, 0);
      const std::string blanks(1024, ' ');
      while (fd >= 0 && !stop_ && write(fd, blanks.data(), blanks.size()) > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (fd >= 0) close(fd);
    });
  }

  // Reads the FIFO in its own thread: `pieceSize` bytes every `gap`, until `most` bytes or the
  // end of the file.
  void readPipe(std::size_t most, std::size_t pieceSize, std::chrono::milliseconds gap) {
    helper_ = std::thread([this, most, pieceSize, gap] {
      int fd = open((folder_ / "pipe.fifo").c_str(), O_RDONLY);
      std::vector<char> buffer(pieceSize);
      std::size_t total = 0;
      while (fd >= 0 && total < most) {
        ssize_t got = read(fd, buffer.data(), std::min(pieceSize, most - total));
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
        if (!draining_) std::this_thread::sleep_for(gap);
      }
      if (fd >= 0) close(fd);
    });
  }

  // Opens the FIFO's other end in its own thread (O_RDONLY or O_WRONLY) and neither reads nor
  // writes until `stop_`: a reader that stopped reading, or a writer that says nothing.
  void holdOtherEndIdle(int direction) {
    helper_ = std::thread([this, direction] {
      int fd = open((folder_ / "pipe.fifo").c_str(), direction);
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (fd >= 0) close(fd);
    });
  }

  fs::path folder_;
  std::thread helper_;
  std::atomic<bool> draining_{false};  // the reader takes the rest at once
  std::atomic<bool> stop_{false};      // the helper thread's work is over
};

// The fault a reader that left gives, on row 1; then the sheet goes on as before.
void expectDeviceFaultAndTheSheetAsItWas(TmuxSession& session) {
  expectText(session, 1, 1, "ERROR  57  IN LINE NUMBER");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A01=aaaa");
  session.keys({"Down"});
  expectText(session, 1, 1, "A02=aaaa");
}

// End pressed once the command has run a while: the sheet is back well before the command could
// have finished on its own. The time from the key to the sheet seen (through tmux, polled every
// 15 ms) is printed.
void endWhileUnderWay(TmuxSession& session, const char* command, const char* back = "A01=aaaa") {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto pressed = std::chrono::steady_clock::now();
  session.keys({"End"});
  bool satisfied = false;
  Screen seen = session.waitFor([back](const Screen& now) { return now.text(1, 1, 8) == back; },
                                satisfied, std::chrono::milliseconds(2000));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - pressed);
  EXPECT_TRUE(satisfied) << command << " went on after End:\n" << seen.dump();
  std::cout << command << ": the sheet back " << took.count() << " ms after End\n";
}

TEST_F(Pipes, SaveToAFifoShowsItsMessageWhileWaitingAndAReaderThatLeavesIsAFault) {
  TmuxSession session(program());
  startOnSheet(session);
  session.type("/Spipe.fifo");
  session.keys({"Enter", "Enter"});
  expectText(session, 1, 1, "Saving data to pipe.fifo");  // while the open waits for a reader
  readPipe(100, 100, std::chrono::milliseconds(0));
  expectDeviceFaultAndTheSheetAsItWas(session);
}

TEST_F(Pipes, PrintToAFifoShowsItsMessageWhileWaitingAndAReaderThatLeavesIsAFault) {
  TmuxSession session(program());
  startOnSheet(session);
  printToTheFifo(session);
  startPrint(session);
  readPipe(100, 100, std::chrono::milliseconds(0));
  expectDeviceFaultAndTheSheetAsItWas(session);
}

TEST_F(Pipes, EndStopsAPrintToASlowReader) {
  TmuxSession session(program());
  startOnSheet(session);
  printToTheFifo(session);
  // About 25 KiB a second: the printout of about 100 KiB would take four seconds.
  readPipe(SIZE_MAX, 512, std::chrono::milliseconds(20));
  startPrint(session);
  endWhileUnderWay(session, "PRINT");
  draining_ = true;
}

// The printout (about 100 KiB) overfills the pipe of a reader that reads nothing: the write
// waits for room for ever, but End still stops it, and a key typed before End is kept.
TEST_F(Pipes, EndStopsAPrintToAReaderThatReadsNothingAndKeysTypedAheadAreKept) {
  TmuxSession session(program());
  startOnSheet(session);
  printToTheFifo(session);
  holdOtherEndIdle(O_RDONLY);
  startPrint(session);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  session.keys({"Down"});
  endWhileUnderWay(session, "PRINT to a reader that reads nothing", "A02=aaaa");
}

// Ctrl+C, which quits only the request to enlarge a terminal too small, is kept as a key here.
TEST_F(Pipes, EndStopsAPrintWhoseOpenWaitsForAReader) {
  TmuxSession session(program());
  startOnSheet(session);
  printToTheFifo(session);
  startPrint(session);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  session.keys({"C-c"});
  endWhileUnderWay(session, "PRINT waiting for a reader");
  session.keys({"Down"});
  expectText(session, 1, 1, "A02=aaaa");
}

TEST_F(Pipes, EndStopsALoadFromAWriterThatWritesNothing) {
  holdOtherEndIdle(O_WRONLY);
  TmuxSession session(program());
  startOnSheet(session);
  startLoad(session);
  endWhileUnderWay(session, "LOAD from a writer that writes nothing");
}

TEST_F(Pipes, ASignalDuringAPrintToAReaderThatReadsNothingEndsTheRunWithTheCopy) {
  TmuxSession session(program());
  startOnSheet(session);
  printToTheFifo(session);
  session.keys({"Down"});
  session.type("'x");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A02=x ");
  holdOtherEndIdle(O_RDONLY);
  startPrint(session);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  terminate(session);
  EXPECT_NE(copyLeft().find("\"!\",\"x\",0\r\n"), std::string::npos);
}

TEST_F(Pipes, LoadOfAnEndlessDeviceEndsWithFaultSixtyTwo) {
  fs::create_symlink("/dev/zero", folder_ / "zero.QX");
  TmuxSession session(program());
  startOnSheet(session);
  session.type("/Lzero");
  session.keys({"Enter", "Enter"});
  expectText(session, 1, 1, "ERROR  62  IN LINE NUMBER");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A01=aaaa");
}

TEST_F(Pipes, LoadFromAFifoShowsItsMessageWhileWaitingForAWriter) {
  TmuxSession session(program());
  startOnSheet(session);
  startLoad(session);  // while the open waits
  // A writer that leaves at once: an empty file, which ends too early.
  helper_ = std::thread([this] { close(open((folder_ / "pipe.fifo").c_str(), O_WRONLY)); });
  expectText(session, 1, 1, "ERROR  62  IN LINE NUMBER");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A01=aaaa");
}

TEST_F(Pipes, ASignalWhileLoadWaitsForAWriterEndsTheRunWithTheCopy) {
  TmuxSession session(program());
  startOnSheet(session);
  session.type("'x");
  session.keys({"Enter"});
  expectText(session, 1, 1, "A01=x ");
  startLoad(session);
  terminate(session);
  EXPECT_NE(copyLeft().find("\"!\",\"x\",0\r\n"), std::string::npos);
}

TEST_F(Pipes, EndStopsALoadFromASlowWriter) {
  feedPipeSlowly();
  TmuxSession session(program());
  startOnSheet(session);
  startLoad(session);
  endWhileUnderWay(session, "LOAD");
}

TEST_F(Pipes, AHangUpDuringALoadFromASlowWriterEndsTheRunWithTheCopy) {
  feedPipeSlowly();
  {
    TmuxSession session(program());
    startOnSheet(session);
    session.type("'x");
    session.keys({"Enter"});
    expectText(session, 1, 1, "A01=x ");
    startLoad(session);
  }  // the session ends: the program's terminal hangs up
  const std::string start = "50,26,\"2\",\" \",\"ON\"\r\n\"!\",\"x\",0\r\n";
  std::string copy = copyLeft();
  stop_ = true;
  EXPECT_EQ(copy.substr(0, start.size()), start);
}

}  // namespace
}  // namespace tabulon::testing
