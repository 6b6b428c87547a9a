// The raw mode and the stop for job control, with termios and the stop signal.
#include "host/terminal_mode.h"

#include <unistd.h>

#include <csignal>

namespace tabulon {

TerminalMode::TerminalMode(int descriptor) : descriptor_(descriptor) {
  termios modes{};
  if (tcgetattr(descriptor_, &modes) == 0) saved_ = modes;
}

void TerminalMode::enterRaw() {
  if (!saved_) return;
  termios raw = *saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR | ISTRIP);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(descriptor_, TCSADRAIN, &raw);
}

void TerminalMode::restore() {
  if (saved_) tcsetattr(descriptor_, TCSADRAIN, &*saved_);
}

std::optional<unsigned char> TerminalMode::suspendCharacter() const {
  if (!saved_) return std::nullopt;
  const cc_t suspend = saved_->c_cc[VSUSP];
  // Only a control character that is none of the sheet's own keys (Ctrl+C, Backspace, Tab,
  // Enter, Esc) and that the key decoder reads as itself.
  constexpr cc_t SHEET_KEYS[] = {3, 8, 9, 13, 0x1B};
  if (suspend == _POSIX_VDISABLE || suspend == 0 || suspend >= 0x20) return std::nullopt;
  for (cc_t key : SHEET_KEYS) {
    if (suspend == key) return std::nullopt;
  }
  return static_cast<unsigned char>(suspend);
}

bool stopIgnored() {
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

bool stopAsJob() {
  if (stopIgnored()) return false;
  // The default action stops; the signal goes to the whole group, as the terminal sends it.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction previous {};
  sigaction(SIGTSTP, &stop, &previous);
  sigset_t only{}, before{};
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, &before);
  const bool sent = kill(0, SIGTSTP) == 0;
  // Here once continued, or at once where the kernel discarded the stop (an orphaned group).
  sigprocmask(SIG_SETMASK, &before, nullptr);
  sigaction(SIGTSTP, &previous, nullptr);
  return sent;
}

}  // namespace tabulon
