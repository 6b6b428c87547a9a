// The tmux driver of the terminal tests: tmux is run with an argument vector, never a shell.
#include "tests/terminal/tmux_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

// Each TmuxSession call runs one short-lived tmux client through run, aimed at a server of its own
// by the socket name. The constructor starts that server with the program in it, and keys, type
// and resize then act on the pane. On the way back, screen captures the pane with its colour codes
// and parseCapture turns them into matching grids of characters and styles, which Screen serves by
// positions counted from 1. The waits repeat a capture or a format query until it fits or time
// runs out. width_ and height_ have to follow the pane's size, because they shape each capture.
extern char** environ;

namespace tabulon::testing {

namespace {

// The lead byte alone decides the length and no continuation byte is checked, so the input has to
// be well-formed UTF-8. One element per code point lets an index serve as a column, as long as
// each character fills one cell.
std::u32string decodeUtf8(const std::string& bytes) {
  std::u32string text;
  for (std::size_t i = 0; i < bytes.size();) {
    auto lead = static_cast<unsigned char>(bytes[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2 and the mask
    // 0x1F, which leaves 3; the next byte adds 0x29, giving 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < bytes.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    text.push_back(code);
    i += static_cast<std::size_t>(length);
  }
  return text;
}

std::string encodeUtf8(const std::u32string& text) {
  std::string bytes;
  for (char32_t code : text) {
    if (code < 0x80) {
      bytes.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (code >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (code >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (code >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return bytes;
}

// Empty lines are kept, since a line's place in the list is its screen row. A final newline adds
// no extra line, and a last line without one still counts.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Codes apply in order, so a later one overrides an earlier one, and a code not handled here
// leaves the style as it was.
void applySgr(const std::vector<int>& codes, CellStyle& style) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (code == 0) {
      style = CellStyle{};
    } else if (code == 1) {
      style.bold = true;
    } else if (code == 22) {
      style.bold = false;
    } else if (code == 7) {
      style.reverse = true;
    } else if (code == 27) {
      style.reverse = false;
    } else if ((code >= 30 && code <= 37) || code == 39 || (code >= 90 && code <= 97)) {
      style.foreground = code;
    } else if ((code >= 40 && code <= 47) || code == 49 || (code >= 100 && code <= 107)) {
      style.background = code;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      // A 256-colour index: the first 16 are the ANSI colours.
      int index = codes[i + 2];
      // Index 3 becomes 33 and index 12 becomes 94, equal to the short SGR forms, so a test need
      // not care which form tmux sent. Index 200 becomes 1200, clear of the real SGR numbers.
      // Backgrounds lie 10 higher: 43, 104 and 1210.
      int sgr = index < 8 ? 30 + index : index < 16 ? 90 + index - 8 : 1000 + index;
      if (code == 38) {
        style.foreground = sgr;
      } else {
        style.background = sgr + 10;
      }
      // Steps over the 5 and the index; otherwise the 1 in 38;5;1 would be read again as bold.
      i += 2;
    }
  }
}

// The characters and styles of a capture made with -e; the style carries from line to line.
void parseCapture(const std::string& styled, int width, int height,
                  std::vector<std::u32string>& rows, std::vector<std::vector<CellStyle>>& styles) {
  CellStyle current;
  for (const std::string& line : splitLines(styled)) {
    std::u32string characters;
    std::vector<CellStyle> row;
    std::u32string text = decodeUtf8(line);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == U'\033' && i + 1 < text.size() && text[i + 1] == U'[') {
        std::size_t end = i + 2;
        std::vector<int> codes;
        int value = 0;
        while (end < text.size() &&
               ((text[end] >= U'0' && text[end] <= U'9') || text[end] == U';')) {
          if (text[end] == U';') {
            codes.push_back(value);
            value = 0;
          } else {
            value = value * 10 + static_cast<int>(text[end] - U'0');
          }
          ++end;
        }
        // The last number has no semicolon after it, so it is added here: "1;31" gives 1 and 31. A
        // sequence without digits gives a single 0, which is the reset that SGR means by it.
        codes.push_back(value);
        if (end < text.size() && text[end] == U'm') applySgr(codes, current);
        // Leaves i on the final letter, which the loop's own step then passes. A sequence ending
        // in another letter than m is dropped without touching the style.
        i = end;
        continue;
      }
      characters.push_back(text[i]);
      row.push_back(current);
    }
    // Cells tmux leaves out at the end of a line: blanks, in default colours unless erased.
    characters.resize(static_cast<std::size_t>(width), U' ');
    CellStyle unreported;
    unreported.reported = false;
    row.resize(static_cast<std::size_t>(width), unreported);
    rows.push_back(characters);
    styles.push_back(row);
  }
  // Brings the grid to exactly the height asked for: missing rows become blanks, surplus ones are
  // cut. The styles get the same shape below, so both can be indexed alike.
  rows.resize(static_cast<std::size_t>(height),
              std::u32string(static_cast<std::size_t>(width), U' '));
  CellStyle unreported;
  unreported.reported = false;
  styles.resize(static_cast<std::size_t>(height),
                std::vector<CellStyle>(static_cast<std::size_t>(width), unreported));
}

struct Output {
  // Stays -1 unless the command exited by itself, so death by a signal also counts as failure.
  int status = -1;
  std::string text;
};

// Returns what the command wrote to standard output, while its standard error goes where the
// test's own goes. A non-zero exit is left to the caller to judge; only a pipe or a start that
// fails throws.
Output run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = -1;
  int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a write end too, read could never report end of file.
  close(pipeEnds[1]);
  Output output;
  if (error != 0) {
    close(pipeEnds[0]);
    throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
  }
  // A tmux server started by this command keeps the pipe open, so the reading ends when the
  // command has ended and the pipe holds nothing more, not at end of file.
  fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  char buffer[4096];
  int status = 0;
  bool ended = false;
  for (;;) {
    ssize_t length = read(pipeEnds[0], buffer, sizeof buffer);
    if (length > 0) {
      output.text.append(buffer, static_cast<std::size_t>(length));
      continue;
    }
    // Zero means that no writer is left. A negative result usually means an empty pipe, which ends
    // the loop only once the command has been reaped.
    if (length == 0 || ended) break;
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      continue;  // one more read for what was written just before the end
    }
    // Output wakes the loop at once. The 5 ms limit is for a command that ends while a server
    // still holds the pipe, because nothing would then become readable.
    pollfd readable{pipeEnds[0], POLLIN, 0};
    poll(&readable, 1, 5);
  }
  close(pipeEnds[0]);
  // End of file can come before the exit, so the child is still reaped here and its status
  // collected.
  if (!ended) waitpid(child, &status, 0);
  output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// Whether the process is still there and not merely waiting to be reaped.
bool processRuns(int pid) {
  // Signal 0 only tests for existence, and EPERM means the process exists under another user. Zero
  // and negative numbers would address process groups.
  if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name stands in parentheses and may itself hold a ")", so the state letter is sought after
  // the last one. If the entry cannot be read, the process counts as running.
  const auto afterName = line.rfind(')');
  return afterName == std::string::npos || line.compare(afterName, 3, ") Z") != 0;
}

// The process id separates test programs running side by side, the counter the sessions within
// one.
std::string uniqueSocketName() {
  static std::atomic<int> counter{0};
  return "tabulon-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

Screen::Screen(const std::string& styled, int width, int height) : width_(width) {
  parseCapture(styled, width, height, rows_, styles_);
}

// A row outside the capture or a column below 1 gives an empty string, and a count past the right
// edge is cut there. Column width + 1 is still allowed and empty; beyond it substr throws.
std::string Screen::text(int row, int column, int count) const {
  if (row < 1 || row > static_cast<int>(rows_.size()) || column < 1) return {};
  const std::u32string& line = rows_[static_cast<std::size_t>(row - 1)];
  return encodeUtf8(
      line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(count)));
}

std::string Screen::row(int row) const {
  return text(row, 1, width_);
}

const CellStyle& Screen::style(int row, int column) const {
  // Static, because the caller gets a reference that must outlive the call.
  static const CellStyle outside;
  if (row < 1 || row > static_cast<int>(styles_.size()) || column < 1 || column > width_) {
    return outside;
  }
  return styles_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
}

std::string Screen::dump() const {
  std::string all;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    std::string number = std::to_string(i + 1);
    all += std::string(3 - number.size(), ' ') + number + "|" + encodeUtf8(rows_[i]) + "|\n";
  }
  return all;
}

TmuxSession::TmuxSession(const std::string& shellCommand, int width, int height)
    : socket_(uniqueSocketName()), width_(width), height_(height) {
  // The program starts in a folder of its own, which is also its HOME, so that whatever it
  // writes there (an emergency copy when the session is killed) is cleared away afterwards.
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tabulon-session-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
  scratch_ = pattern;
  tmux({"-f", "/dev/null", "new-session", "-d", "-x", std::to_string(width_), "-y",
        std::to_string(height_), "-c", scratch_, "-e", "HOME=" + scratch_, "-s", "main",
        shellCommand});
  // Asked now because the destructor needs the number after the server has gone.
  panePid_ = std::atoi(tmux({"display-message", "-p", "-t", "main", "#{pane_pid}"}).c_str());
}

TmuxSession::~TmuxSession() {
  // A server that has already ended, as it may after killPane, makes this fail; throwing from a
  // destructor would end the whole test program.
  tmux({"kill-server"}, false);
  // The program ends on the hang-up in its own time; wait for that before clearing its folder.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (processRuns(panePid_) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

std::string TmuxSession::tmux(std::vector<std::string> arguments, bool mustSucceed) const {
  arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
  Output output = run(arguments);
  if (mustSucceed && output.status != 0) {
    // Three words were put in front, so index 3 is the first argument the caller gave.
    throw std::runtime_error("tmux " + arguments[3] + " failed");
  }
  return output.text;
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> arguments = {"send-keys", "-t", "main"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  tmux(arguments);
}

void TmuxSession::type(const std::string& text) {
  // With -l, "Space" is typed as five letters instead of pressing the key of that name.
  tmux({"send-keys", "-t", "main", "-l", text});
}

void TmuxSession::resize(int width, int height) {
  tmux({"resize-window", "-t", "main", "-x", std::to_string(width), "-y", std::to_string(height)});
  // Stored only after tmux has accepted the size, so a failed resize leaves the old one in force.
  width_ = width;
  height_ = height;
}

void TmuxSession::recordOutput(const std::string& path) {
  std::string quotedPath = "'";
  // pipe-pane hands its command to a shell, so a quote in the path closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : path) quotedPath += c == '\'' ? std::string("'\\''") : std::string(1, c);
  tmux({"pipe-pane", "-o", "-t", "main", "cat >> " + quotedPath + "'"});
}

void TmuxSession::killPane() {
  tmux({"kill-pane", "-t", "main"});
}

Screen TmuxSession::screen() const {
  // One capture with the colours gives both the characters and their styles.
  return Screen(tmux({"capture-pane", "-p", "-N", "-e", "-t", "main"}), width_, height_);
}

std::string TmuxSession::format(const std::string& formatString) const {
  std::string value = tmux({"display-message", "-p", "-t", "main", formatString});
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

Screen TmuxSession::waitFor(const std::function<bool(const Screen&)>& expected, bool& satisfied,
                            std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Screen now = screen();
    satisfied = expected(now);
    // The time is checked after the capture, so even a limit of zero gets one try, and the
    // returned screen is the very one that was judged.
    if (satisfied || std::chrono::steady_clock::now() >= deadline) return now;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

bool TmuxSession::waitForFormat(const std::string& formatString, const std::string& value,
                                std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // format has stripped the line ends, so value is compared whole and without a newline.
    if (format(formatString) == value) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

}  // namespace tabulon::testing
