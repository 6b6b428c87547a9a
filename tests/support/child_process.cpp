// Test bodies in child processes: the fork, the output pipe, and the wait that continues a stop.
#include "tests/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace tabulon::testing {

void childCheck(bool held, const char* what) {
  if (held) return;
  const char* lead = "child check failed: ";
  ssize_t ignored = write(STDERR_FILENO, lead, std::strlen(lead));
  ignored = write(STDERR_FILENO, what, std::strlen(what));
  ignored = write(STDERR_FILENO, "\n", 1);
  (void)ignored;
  _exit(1);
}

ChildEnd runInChild(const std::function<void()>& body, bool ownGroup) {
  ChildEnd end;
  int output[2];
  if (pipe(output) != 0) return end;
  const pid_t child = fork();
  if (child == 0) {
    // The signals as an interactive shell leaves them to a program; a background run of the tests
    // (nohup, a shell without job control) would otherwise have some of them ignored.
    for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH}) {
      ::signal(signal, SIG_DFL);
    }
    if (ownGroup) setpgid(0, 0);
    close(output[0]);
    dup2(output[1], STDOUT_FILENO);
    close(output[1]);
    body();
    _exit(0);
  }
  close(output[1]);
  if (child < 0) {
    close(output[0]);
    return end;
  }
  if (ownGroup) setpgid(child, child);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool open = true;
  for (;;) {
    if (open) {
      pollfd readable{output[0], POLLIN, 0};
      if (poll(&readable, 1, 10) > 0) {
        char buffer[512];
        ssize_t length = read(output[0], buffer, sizeof buffer);
        if (length > 0) {
          end.output.append(buffer, static_cast<std::size_t>(length));
        } else {
          open = false;
        }
        continue;
      }
    } else {
      usleep(10000);
    }
    int status = 0;
    pid_t seen = waitpid(child, &status, WNOHANG | WUNTRACED);
    if (seen == child && WIFSTOPPED(status)) {
      end.stopped = true;
      kill(child, SIGCONT);
    } else if (seen == child) {
      if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
      break;
    } else if (std::chrono::steady_clock::now() > deadline) {
      end.hung = true;
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
  }
  // What the child wrote just before it ended.
  if (open) {
    char buffer[512];
    ssize_t length;
    while ((length = read(output[0], buffer, sizeof buffer)) > 0) {
      end.output.append(buffer, static_cast<std::size_t>(length));
    }
  }
  close(output[0]);
  return end;
}

}  // namespace tabulon::testing
