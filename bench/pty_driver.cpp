// Starting a program on a pseudo-terminal, writing keys to it, and counting what it writes until
// the kernel shows it asleep in a read of the terminal again.
#include "bench/pty_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tabulon::bench {

namespace {

using Clock = std::chrono::steady_clock;

// These are the x86-64 Linux system call numbers, matched against the decimal number that
// /proc/<pid>/syscall prints; other architectures number them differently.
constexpr long SYSCALL_READ = 0, SYSCALL_POLL = 7, SYSCALL_SELECT = 23;
constexpr long SYSCALL_PSELECT6 = 270, SYSCALL_PPOLL = 271;
constexpr long SYSCALL_EPOLL_WAIT = 232, SYSCALL_EPOLL_PWAIT = 281;
constexpr auto GIVE_UP = std::chrono::seconds(60);

// Control bytes as \e, \r, \n or \xNN, so that a dump of what was written reads as text.
std::string visible(const std::string& bytes) {
  std::string shown;
  // Reading through unsigned char keeps bytes from 0x80 up out of the `< 0x20` test, so UTF-8 text
  // passes unchanged.
  for (unsigned char byte : bytes) {
    if (byte == 0x1B) {
      shown += "\\e";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\n') {
      shown += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      shown += code;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

// With TABULON_PTY_DUMP naming a file, each reaction's keys and the bytes written back are
// appended to it, to see where a reaction's bytes go.
void dumpReaction(const std::string& keys, const std::string& written) {
  const char* path = std::getenv("TABULON_PTY_DUMP");
  if (path == nullptr || path[0] == '\0') return;
  std::ofstream(path, std::ios::app)
      << "--- keys " << visible(keys) << ": " << written.size() << " bytes\n"
      << visible(written) << "\n";
}

// A file that cannot be opened gives an empty string, so callers see a vanished process as missing
// fields.
std::string readWhole(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The scheduler's account of the process: nanoseconds on a processor, and how often it was
// run, which grows each time the process wakes.
struct SchedulerAccount {
  long long runNanoseconds = 0;
  long long timesRun = -1;
};

SchedulerAccount account(pid_t pid) {
  std::istringstream fields(readWhole("/proc/" + std::to_string(pid) + "/schedstat"));
  long long waitTime = 0;
  SchedulerAccount result;
  // The middle field is read only to reach the third. From an empty text nothing is stored, so the
  // result stays at 0 and -1.
  fields >> result.runNanoseconds >> waitTime >> result.timesRun;
  return result;
}

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

// Only the variable's presence counts: even TABULON_PTY_CALLGRIND=0 turns callgrind on.
bool PtyProgram::underCallgrind() {
  return std::getenv("TABULON_PTY_CALLGRIND") != nullptr;
}

PtyProgram::PtyProgram(std::vector<std::string> arguments) {
  if (underCallgrind()) {
    // The process id and this counter give each program its own profile file, even when several
    // run in one process.
    static int runs = 0;
    callgrindFile_ = "/tmp/tabulon-pty-" + std::to_string(getpid()) + "-" + std::to_string(++runs);
    arguments.insert(arguments.begin(), {"valgrind", "--tool=callgrind", "-q",
                                         "--callgrind-out-file=" + callgrindFile_});
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Taken before the fork, so the time settle() reports includes creating the process and loading
  // the program.
  started_ = Clock::now();
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    // TIOCSCTTY needs a session leader without a controlling terminal, which setsid() provides, so
    // it must come first.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    close(master_);
    close(slave_);
    close(quiet);
    const char* type = std::getenv("TABULON_PTY_TERM");
    setenv("TERM", type != nullptr && type[0] != '\0' ? type : "tmux-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    // LC_ALL would override the LANG just set, and curses would prefer COLUMNS and LINES to the
    // window size given to openpty.
    unsetenv("LC_ALL");
    unsetenv("COLUMNS");
    unsetenv("LINES");
    unsetenv("ESCDELAY");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent, which must not run
    // twice.
    _exit(127);
  }
  // Without O_NONBLOCK, drain() would block in read once the output ran out instead of returning.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  finish();
}

// Moves lastByte only when bytes arrive, so the caller's starting value survives an empty drain.
std::size_t PtyProgram::drain(Clock::time_point& lastByte) {
  std::size_t total = 0;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(got));
    total += static_cast<std::size_t>(got);
    lastByte = Clock::now();
  }
  return total;
}

bool PtyProgram::waitingForKey() const {
  std::string path = "/proc/" + std::to_string(child_);
  std::string stat = readWhole(path + "/stat");
  // The program name stands in parentheses and may itself contain ')' or spaces, so the search is
  // for the last one. In "12 (a) b) S 1" the state letter is two characters after it; 'S' is an
  // interruptible sleep.
  std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') {
    return false;
  }
  std::istringstream call(readWhole(path + "/syscall"));
  long number = -1;
  std::string firstArgument;
  // For a process on a processor the file says "running": the failed extraction stores 0, which
  // equals SYSCALL_READ, but firstArgument stays empty and the answer is still false.
  call >> number >> firstArgument;
  if (number == SYSCALL_READ) return firstArgument == "0x0";
  if (number == SYSCALL_POLL || number == SYSCALL_SELECT || number == SYSCALL_PSELECT6 ||
      number == SYSCALL_PPOLL || number == SYSCALL_EPOLL_WAIT || number == SYSCALL_EPOLL_PWAIT) {
    // These calls do not show plainly which descriptor they wait on, so unread input on the
    // terminal decides instead: keys still queued mean the program has yet to take them. The
    // parent keeps slave_ open for this query.
    int unread = 0;
    return ioctl(slave_, FIONREAD, &unread) == 0 && unread == 0;
  }
  return false;
}

Reaction PtyProgram::settle() {
  Clock::time_point lastByte = started_;
  std::size_t bytes = 0;
  auto limit = Clock::now() + GIVE_UP;
  while (Clock::now() < limit) {
    bytes += drain(lastByte);
    if (!waitingForKey()) continue;
    // Output may still be on its way through the terminal's buffers.
    pollfd output{master_, POLLIN, 0};
    // Allows 2 ms for late output; if some arrives, the loop drains it and checks the program
    // again.
    if (poll(&output, 1, 2) > 0) continue;
    break;
  }
  double cpu = static_cast<double>(account(child_).runNanoseconds) * 1e-9;
  return {bytes, secondsBetween(started_, bytes > 0 ? lastByte : Clock::now()), cpu};
}

Reaction PtyProgram::react(const std::string& keys) {
  // Must be read before the write. If timesRun is 41 here and the key has not yet woken the
  // program, it is still 41 in the loop, and the old sleep is not mistaken for the end of the
  // reaction.
  SchedulerAccount before = account(child_);
  Clock::time_point sent = Clock::now();
  const std::size_t shownBefore = output_.size();
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("key write failed");
  }
  Clock::time_point lastByte = sent;
  std::size_t bytes = 0;
  auto limit = sent + GIVE_UP;
  while (Clock::now() < limit) {
    bytes += drain(lastByte);
    // Asleep again, but only after it has run since the key was written.
    if (account(child_).timesRun == before.timesRun || !waitingForKey()) continue;
    // Noted before the 2 ms poll, so that grace period is not charged to a reaction that wrote
    // nothing.
    Clock::time_point seenWaiting = Clock::now();
    pollfd output{master_, POLLIN, 0};
    if (poll(&output, 1, 2) > 0) continue;
    double cpu = static_cast<double>(account(child_).runNanoseconds - before.runNanoseconds) * 1e-9;
    dumpReaction(keys, output_.substr(shownBefore));
    return {bytes, secondsBetween(sent, bytes > 0 ? lastByte : seenWaiting), cpu};
  }
  // Reached only after GIVE_UP: the bytes so far are returned with no processor time, and nothing
  // is dumped.
  return {bytes, secondsBetween(sent, lastByte), 0.0};
}

long PtyProgram::peakMemoryKilobytes() const {
  std::istringstream status(readWhole("/proc/" + std::to_string(child_) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    // atol skips the padding and stops at the unit, so "VmHWM:   5120 kB" gives 5120.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

long long PtyProgram::finish() {
  // A second call returns here, so the destructor does nothing after an explicit finish(), and the
  // instruction count is available from the first call only.
  if (child_ < 0) return -1;
  kill(child_, SIGTERM);
  Clock::time_point ignored;
  auto asked = Clock::now() + std::chrono::seconds(2);
  auto limit = Clock::now() + std::chrono::seconds(20);
  int status = 0;
  for (;;) {
    // Keeps emptying the terminal while waiting, since a program blocked on writing to a full
    // buffer could not exit.
    drain(ignored);
    pid_t done = waitpid(child_, &status, WNOHANG);
    if (done == child_) break;
    if (Clock::now() > asked) {
      // sc asks whether to save a changed sheet before it dies: no.
      ssize_t answered = write(master_, "n", 1);
      (void)answered;
      // Moves the next answer out to the 20-second limit, so "n" is not sent again on every pass.
      asked = limit;
    }
    if (Clock::now() > limit) {
      kill(child_, SIGKILL);
      // SIGKILL cannot be caught, so this wait may block; it also reaps the child.
      waitpid(child_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  child_ = -1;
  close(master_);
  close(slave_);
  if (callgrindFile_.empty()) return -1;
  // Stays -1 if the profile has no "summary:" line; with several, the last one wins.
  long long instructions = -1;
  std::istringstream profile(readWhole(callgrindFile_));
  std::string line;
  while (std::getline(profile, line)) {
    if (line.rfind("summary:", 0) == 0) instructions = std::atoll(line.c_str() + 8);
  }
  std::remove(callgrindFile_.c_str());
  return instructions;
}

}  // namespace tabulon::bench
