// The print destinations: device names against file names, the line widths of each, and the
// printer faults, with a stand-in `lp` first on PATH.
#include "host/print_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/faults.h"
#include "tests/support/file_contents.h"
#include "tests/support/open_descriptors.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::openDescriptorCount;

TEST(PrintDevice, DeviceNamesInEitherCase) {
  const std::pair<const char*, PrintDeviceKind> names[] = {
      {"lpt1:", PrintDeviceKind::FIRST_PORT}, {"LPT1:", PrintDeviceKind::FIRST_PORT},
      {"Lpt2:", PrintDeviceKind::OTHER_PORT}, {"lpt3:", PrintDeviceKind::OTHER_PORT},
      {"PRN", PrintDeviceKind::SPOOLER},      {"prn:", PrintDeviceKind::SPOOLER},
      {"lpt1", PrintDeviceKind::SPOOLER},     {"LPT2", PrintDeviceKind::SPOOLER},
      {"lpt3", PrintDeviceKind::SPOOLER},     {"lpt4:", PrintDeviceKind::FILE},
      {"lpt1:x", PrintDeviceKind::FILE},      {"prn::", PrintDeviceKind::FILE},
      {"out.txt", PrintDeviceKind::FILE},     {"", PrintDeviceKind::FILE},
  };
  for (const auto& [name, kind] : names) EXPECT_EQ(printDeviceKind(name), kind) << name;
}

TEST(PrintDevice, LineWidthsOfEachKind) {
  struct Case {
    PrintDeviceKind kind;
    int set;
    int width;
  };
  const Case cases[] = {
      {PrintDeviceKind::FIRST_PORT, 10, 10}, {PrintDeviceKind::FIRST_PORT, 132, 132},
      {PrintDeviceKind::OTHER_PORT, 10, 80}, {PrintDeviceKind::SPOOLER, 132, 80},
      {PrintDeviceKind::FILE, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deviceLineWidth(c.kind, c.set), c.width) << static_cast<int>(c.kind) << " " << c.set;
  }
}

class SystemPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tabulon-print-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    capture_ = folder_ / "printed";
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", (folder_.string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::remove_all(folder_);
  }

  void installLp(const std::string& body) {
    std::filesystem::path lp = folder_ / "lp";
    std::ofstream(lp) << "#!/bin/sh\n" << body << "\n";
    chmod(lp.c_str(), 0755);
  }

  std::string printed() const { return testing::contentsOf(capture_); }

  std::filesystem::path folder_;
  std::filesystem::path capture_;
  std::string savedPath_;
};

// A spooler that takes no more holds the printout only until End: the rest is dropped.
TEST_F(SystemPrinter, ASpoolerThatTakesNoMoreIsWaitedForUntilEnd) {
  installLp("sleep 0.3");
  int waits = 0;
  auto printer = openSystemPrinter([&waits](int, short events) {
    EXPECT_EQ(events, POLLOUT);
    return ++waits < 2 ? Readiness::NOT_YET : Readiness::STOP;
  });
  printer->write(std::string(1 << 20, 'x'));  // more than a pipe holds
  EXPECT_TRUE(printer->stoppedByEnd());
  EXPECT_EQ(waits, 2);
  printer->write("later");
  EXPECT_EQ(waits, 2);
}

TEST_F(SystemPrinter, FirstPortBreaksAtTheSetWidthOtherPortsAtEighty) {
  installLp("cat > '" + capture_.string() + "'");
  auto printer = openPrintDestination("LPT1:", 10);
  printer->write("abcdefghijklmno\r\n");
  printer->write("xyz");
  printer->close();
  EXPECT_EQ(printed(), "abcdefghij\r\nklmno\r\nxyz");

  std::string line(85, 'p');
  auto second = openPrintDestination("lpt2:", 10);
  second->write(line);
  second->close();
  EXPECT_EQ(printed(), std::string(80, 'p') + "\r\n" + std::string(5, 'p'));
}

TEST_F(SystemPrinter, ALineThatReachesTheWidthIsEndedAtOnce) {
  installLp("cat > '" + capture_.string() + "'");
  auto printer = openPrintDestination("lpt1:", 18);
  printer->write(std::string(18, 'a'));
  printer->write("\r\n");
  printer->write("b\r\n");
  printer->close();
  EXPECT_EQ(printed(), std::string(18, 'a') + "\r\n\r\nb\r\n");
}

TEST_F(SystemPrinter, EveryOtherPrinterNameBreaksAtEighty) {
  installLp("cat > '" + capture_.string() + "'");
  for (const char* name : {"prn", "PRN:", "lpt1", "lpt2", "lpt3", "lpt3:"}) {
    auto printer = openPrintDestination(name, 10);
    printer->write(std::string(81, 'p'));
    printer->close();
    EXPECT_EQ(printed(), std::string(80, 'p') + "\r\np") << name;
  }
}

TEST_F(SystemPrinter, AWidthBelowOneBreaksNothing) {
  installLp("cat > '" + capture_.string() + "'");
  for (int width : {0, -5}) {
    auto printer = openPrintDestination("lpt1:", width);
    printer->write(std::string(200, 'w'));
    printer->close();
    EXPECT_EQ(printed(), std::string(200, 'w')) << width;
  }
}

TEST_F(SystemPrinter, AFaultIsReportedBeforeTheSpoolerIsWaitedFor) {
  // The spooler stops reading at once but finishes only later, leaving a mark when it does.
  fs::path finished = folder_ / "finished";
  installLp("exec 0<&-; sleep 1; touch '" + finished.string() + "'; exit 1");
  const int descriptors = openDescriptorCount();
  auto printer = openPrintDestination("lpt1:", 80);
  int fault = 0;
  try {
    for (int i = 0; i < 100; ++i) printer->write(std::string(10000, 'x'));
  } catch (const RunFault& raised) {
    fault = raised.faultCode;
  }
  EXPECT_EQ(fault, faultCodes::DEVICE_TIMEOUT);
  EXPECT_FALSE(fs::exists(finished)) << "the fault waited for the spooler";
  // The fault is reported once: what follows writes and closes nothing.
  EXPECT_NO_THROW(printer->write("more"));
  EXPECT_NO_THROW(printer->close());
  EXPECT_FALSE(fs::exists(finished)) << "the close after the fault waited for the spooler";
  printer.reset();  // the destination waits for it when it goes
  EXPECT_TRUE(fs::exists(finished));
  EXPECT_EQ(openDescriptorCount(), descriptors) << "the pipe to the spooler stayed open";
}

TEST_F(SystemPrinter, TheSpoolersOwnOutputStaysOffTheScreen) {
  installLp("echo 'request id is lp-1'; echo 'lp: a warning' >&2; cat > '" + capture_.string() +
            "'");
  // The test's own standard output and error stand for the screen.
  const fs::path screen = folder_ / "screen";
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = dup(STDOUT_FILENO), savedError = dup(STDERR_FILENO);
  const int sink = open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  dup2(sink, STDOUT_FILENO);
  dup2(sink, STDERR_FILENO);
  close(sink);
  auto printer = openPrintDestination("lpt1:", 80);
  printer->write("job");
  printer->close();
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedError, STDERR_FILENO);
  close(savedOut);
  close(savedError);
  EXPECT_EQ(printed(), "job");
  EXPECT_EQ(testing::contentsOf(screen), "");
}

TEST_F(SystemPrinter, FilesTakeLinesUnbroken) {
  std::string name = (folder_ / "out.txt").string();
  auto file = openPrintDestination(name, 10);
  file->write(std::string(30, 'f') + "\r\n");
  file->close();
  EXPECT_EQ(testing::contentsOf(name), std::string(30, 'f') + "\r\n");
}

int16_t faultOfPrinting(const std::string& device) {
  try {
    auto printer = openPrintDestination(device, 80);
    printer->write(std::string(100000, 'x'));  // more than a pipe holds
    printer->close();
  } catch (const RunFault& fault) {
    return fault.faultCode;
  }
  return 0;
}

TEST_F(SystemPrinter, RefusedJobIsADeviceTimeOut) {
  installLp("echo 'lp: Error - No default destination.' >&2; exit 1");
  EXPECT_EQ(faultOfPrinting("lpt1:"), faultCodes::DEVICE_TIMEOUT);
  // A spooler that takes the text and then fails is caught when the printout is closed.
  installLp("cat > /dev/null; exit 1");
  EXPECT_EQ(faultOfPrinting("prn"), faultCodes::DEVICE_TIMEOUT);
}

TEST_F(SystemPrinter, MissingSpoolerIsADeviceTimeOut) {
  setenv("PATH", folder_.c_str(), 1);  // no lp anywhere
  const int descriptors = openDescriptorCount();
  EXPECT_EQ(faultOfPrinting("lpt1:"), faultCodes::DEVICE_TIMEOUT);
  EXPECT_EQ(openDescriptorCount(), descriptors) << "the pipe to the spooler stayed open";
}

TEST_F(SystemPrinter, ASlowSpoolerGetsEveryByteOnceInOrder) {
  installLp("sleep 0.2; cat > '" + capture_.string() + "'");
  const int descriptors = openDescriptorCount();
  std::string text;
  for (int line = 0; text.size() < 300000; ++line) text += std::to_string(line) + "\r\n";
  text += "!";  // a write of a single byte
  {
    auto printer = openSystemPrinter();
    printer->write(text.substr(0, text.size() - 1));
    printer->write("!");
    printer->close();
    EXPECT_NO_THROW(printer->close()) << "a second close";
  }
  EXPECT_EQ(printed().size(), text.size());
  EXPECT_TRUE(printed() == text) << "the printout differs from the text written";
  EXPECT_EQ(openDescriptorCount(), descriptors);
}

// The fault of a spooler that ends badly: it failed, was killed, or never ended.
TEST_F(SystemPrinter, ASpoolerThatDoesNotAcceptTheJobIsADeviceTimeOutAndIsNotLeftRunning) {
  const fs::path pid = folder_ / "pid";
  const fs::path finished = folder_ / "finished";
  const std::string body = "echo $$ > '" + pid.string() + "'; cat > /dev/null; ";
  const std::pair<const char*, std::string> spoolers[] = {
      {"killed by a signal", body + "kill -9 $$"},
      {"never ending", body + "sleep 5; touch '" + finished.string() + "'"},
  };
  for (const auto& [what, script] : spoolers) {
    fs::remove(pid);
    installLp(script);
    int fault = 0;
    try {
      auto printer = openSystemPrinter(waitOnDescriptorAlone, std::chrono::milliseconds(300));
      // The patience starts at the close: only once the spooler runs, however loaded the machine.
      for (int wait = 0; wait < 1000 && !testing::contentsOf(pid).ends_with('\n'); ++wait) {
        usleep(10000);
      }
      printer->write("job");
      printer->close();
    } catch (const RunFault& raised) {
      fault = raised.faultCode;
    }
    EXPECT_EQ(fault, faultCodes::DEVICE_TIMEOUT) << what;
    EXPECT_FALSE(fs::exists(finished)) << what << ": the spooler ran to its end";
    const std::string written = testing::contentsOf(pid);
    ASSERT_TRUE(written.ends_with('\n')) << what << ": the spooler never started";
    const pid_t spooler = std::stoi(written);
    EXPECT_EQ(::kill(spooler, 0), -1) << what << ": the spooler was not stopped and reaped";
  }
}

TEST_F(SystemPrinter, APipeThatCannotBeMadeIsADeviceIoError) {
  installLp("cat > /dev/null");
  // The sanitizer build checks the type of a thrown fault through a pipe of its own, once per
  // type: a fault thrown first spares it that check when no descriptor is left.
  try {
    raiseFault(faultCodes::DEVICE_IO_ERROR, faultLines::PRINTER_OPEN);
  } catch (const RunFault&) {
  }
  // A descriptor table with one free place: a pipe needs two.
  rlimit limits{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
  rlimit small = limits;
  small.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &small), 0);
  std::vector<int> filling;
  for (int descriptor; (descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
    filling.push_back(descriptor);
  }
  ASSERT_FALSE(filling.empty());
  close(filling.back());
  filling.pop_back();
  int fault = 0;
  try {
    openSystemPrinter();
  } catch (const RunFault& raised) {
    fault = raised.faultCode;
  }
  for (int descriptor : filling) close(descriptor);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
  EXPECT_EQ(fault, faultCodes::DEVICE_IO_ERROR);
}

// The spooler starts with the signals the program may ignore put back to their defaults, so that
// an interrupt or a hang-up still ends it.
TEST_F(SystemPrinter, TheSpoolerStartsWithTheEndSignalsAtTheirDefaults) {
  const fs::path ignored = folder_ / "ignored";
  installLp("grep SigIgn /proc/$$/status > '" + ignored.string() + "'; cat > /dev/null");
  const int signals[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous[std::size(signals)] = {};
  for (size_t i = 0; i < std::size(signals); ++i) sigaction(signals[i], &ignore, &previous[i]);
  auto printer = openSystemPrinter();
  printer->close();
  for (size_t i = 0; i < std::size(signals); ++i) sigaction(signals[i], &previous[i], nullptr);

  std::istringstream line(testing::contentsOf(ignored));
  std::string label;
  unsigned long long mask = 0;
  line >> label >> std::hex >> mask;
  ASSERT_EQ(label, "SigIgn:");
  for (int signal : signals) {
    EXPECT_EQ(mask & (1ULL << (signal - 1)), 0U) << "signal " << signal << " stays ignored";
  }
}

}  // namespace
}  // namespace tabulon
