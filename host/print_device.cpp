// The system printer as a pipe into `lp`, and the choice between printer and file.
#include "host/print_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/faults.h"
#include "host/files.h"

extern char** environ;

namespace tabulon {

namespace {

constexpr int OTHER_PORT_WIDTH = 80;

// Ignores SIGPIPE while it lives, so that a spooler that went away shows as a failed write.
class SigpipeIgnored {
 public:
  // The disposition belongs to the whole process, so the previous one is saved here and put back
  // when the scope ends, also by an exception.
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~SigpipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

// Owns the pipe's write end and the child process. An `input_` of -1 means the pipe is closed, a
// `spooler_` of -1 that the child has been waited for.
class SpooledPrinter : public OutputFile {
 public:
  SpooledPrinter(pid_t spooler, int input, const ReadyWait& wait,
                 std::chrono::milliseconds patience)
      : spooler_(spooler), input_(input), wait_(wait), patience_(patience) {}
  // Reached without close(), this still ends the input first and then waits for the child, but
  // drops the verdict, since a destructor must not raise a fault.
  ~SpooledPrinter() override {
    if (input_ >= 0) ::close(input_);
    if (spooler_ > 0) finishSpooler();
  }
  SpooledPrinter(const SpooledPrinter&) = delete;
  SpooledPrinter& operator=(const SpooledPrinter&) = delete;

  void write(std::string_view bytes) override {
    if (input_ < 0) return;
    SigpipeIgnored quiet;
    // Once set, `stopped_` stays set: the rest of this text and all later writes are dropped
    // without a fault, and callers learn of it through stoppedByEnd().
    while (!bytes.empty() && !stopped_) {
      ssize_t written = ::write(input_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // A spooler that takes no more holds the program no longer than End or a signal.
        stopped_ = waitUntilReady(wait_, input_, POLLOUT) == Readiness::STOP;
        continue;
      }
      if (written <= 0) {
        // Reported at once; the spooler is waited for when the destination is closed, after
        // the message has been read.
        int error = errno;
        ::close(input_);
        input_ = -1;
        raiseFault(error == EPIPE ? faultCodes::DEVICE_TIMEOUT : faultCodes::DEVICE_IO_ERROR,
                   faultLines::PRINTER_WRITE);
      }
      // A pipe may take only part of the text: if 4 of 10 bytes went, the loop goes on with the
      // other 6.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  bool stoppedByEnd() const override { return stopped_; }

  void close() override {
    // After a failed write the pipe is already closed, so no second fault is raised here and the
    // destructor waits for the child.
    if (input_ < 0) return;
    ::close(input_);
    input_ = -1;
    // The pipe has to be closed before this wait, because `lp` sees the end of its input only
    // then; otherwise both sides would wait until the deadline.
    if (!finishSpooler()) raiseFault(faultCodes::DEVICE_TIMEOUT, faultLines::PRINTER_WRITE);
  }

 private:
  // Waits for `lp` to end, for a bounded time; true when it accepted the job.
  bool finishSpooler() {
    pid_t spooler = spooler_;
    // Cleared before waiting so that the destructor cannot wait for or signal the same process id
    // again, which the system may have reused by then.
    spooler_ = -1;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + patience_;
    for (;;) {
      // WNOHANG returns 0 while the child runs, so the loop looks about every 5 ms until the
      // deadline.
      pid_t ended = waitpid(spooler, &status, WNOHANG);
      // Only an exit status of 0 is acceptance; a child ended by a signal counts as a refusal.
      if (ended == spooler) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (ended < 0 && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(spooler, SIGTERM);
        waitpid(spooler, &status, 0);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  pid_t spooler_;
  int input_;
  ReadyWait wait_;
  std::chrono::milliseconds patience_;
  bool stopped_ = false;
};

std::string lowerCase(std::string text) {
  // The unsigned char parameter matters: a byte from 128 up could be negative as a plain char,
  // which std::tolower does not allow.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

PrintDeviceKind printDeviceKind(const std::string& name) {
  std::string lower = lowerCase(name);
  // The colon decides: "LPT1:" is the first port with the program's width, while "LPT1" falls to
  // SPOOLER below and gets 80.
  if (lower == "lpt1:") return PrintDeviceKind::FIRST_PORT;
  if (lower == "lpt2:" || lower == "lpt3:") return PrintDeviceKind::OTHER_PORT;
  if (lower == "prn" || lower == "prn:" || lower == "lpt1" || lower == "lpt2" || lower == "lpt3") {
    return PrintDeviceKind::SPOOLER;
  }
  return PrintDeviceKind::FILE;
}

std::unique_ptr<OutputFile> openSystemPrinter(const ReadyWait& wait,
                                              std::chrono::milliseconds patience) {
  int pipeEnds[2];
  // Close-on-exec keeps the write end out of `lp`, which would otherwise hold its own input open
  // and never see it end. The copy that dup2 makes on standard input lacks the flag and survives.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    raiseFault(faultCodes::DEVICE_IO_ERROR, faultLines::PRINTER_OPEN);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes{};
  posix_spawnattr_init(&attributes);
  // Ignored signals stay ignored across an exec, so these four are set back to their defaults for
  // the child, whatever this process does with them.
  sigset_t defaults{};
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  char program[] = "lp";
  char silent[] = "-s";  // no "request id" message
  char* arguments[] = {program, silent, nullptr};
  pid_t spooler = -1;
  // The error number is the return value, not errno. `environ` hands the child this process's
  // environment.
  int error = posix_spawnp(&spooler, program, &actions, &attributes, arguments, environ);
  // The parent's read end is closed along with these, as a write reports EPIPE only when no reader
  // is left.
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeEnds[0]);
  if (error != 0) {
    ::close(pipeEnds[1]);
    raiseFault(faultCodes::DEVICE_TIMEOUT, faultLines::PRINTER_OPEN);
  }
  // Written without blocking: each wait for room goes through `wait`.
  ::fcntl(pipeEnds[1], F_SETFL, O_NONBLOCK);
  // From here the returned object owns both the pipe end and the child.
  return std::make_unique<SpooledPrinter>(spooler, pipeEnds[1], wait, patience);
}

// With a program width of 132, the first port breaks at 132, the other printer names at 80, and a
// file gives 0, meaning no breaking.
int deviceLineWidth(PrintDeviceKind kind, int lineWidth) {
  switch (kind) {
    case PrintDeviceKind::FIRST_PORT:
      return lineWidth;
    case PrintDeviceKind::OTHER_PORT:
    case PrintDeviceKind::SPOOLER:
      return OTHER_PORT_WIDTH;
    case PrintDeviceKind::FILE:
      break;
  }
  return 0;
}

std::unique_ptr<OutputFile> openPrintDestination(const std::string& name, int lineWidth,
                                                 const ReadyWait& wait) {
  PrintDeviceKind kind = printDeviceKind(name);
  // A file returns before any printer is started or line breaking is added.
  if (kind == PrintDeviceKind::FILE) return createHostFile(name, WriteMode::IN_PLACE, wait);
  return breakLinesAt(deviceLineWidth(kind, lineWidth), openSystemPrinter(wait));
}

}  // namespace tabulon
