// A program inside a detached tmux session on a private server: keys sent by name or as text,
// the screen read back with its colours, and waits that poll for an expected screen.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tabulon::testing {

// The colours and attributes of one screen cell as tmux reports them in SGR numbers: 30-37 and
// 90-97 for the foreground, 40-47 and 100-107 for the background, 39 and 49 for the defaults.
struct CellStyle {
  int foreground = 39;
  int background = 49;
  bool bold = false;
  bool reverse = false;
  // False for a cell past the end of what tmux reports of its line: never written, or erased
  // without being written since (tmux keeps an erased cell's background but reports it as this).
  bool reported = true;
};

// One capture of the pane: rows 1 to its height, columns 1 to its width.
class Screen {
 public:
  Screen() = default;
  // From `capture-pane -p -N -e` output.
  Screen(const std::string& styled, int width, int height);

  // The characters of `count` cells from (row, column), as UTF-8.
  std::string text(int row, int column, int count) const;
  std::string row(int row) const;
  const CellStyle& style(int row, int column) const;
  // The whole screen, for failure messages.
  std::string dump() const;

 private:
  int width_ = 0;
  std::vector<std::u32string> rows_;
  std::vector<std::vector<CellStyle>> styles_;
};

class TmuxSession {
 public:
  // Starts `shellCommand` in a session of `width` x `height`.
  explicit TmuxSession(const std::string& shellCommand, int width = 80, int height = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux name ("Space", "C-Right", "NPage", "KP1", ...).
  void keys(const std::vector<std::string>& names);
  // Text typed as it stands.
  void type(const std::string& text);
  void resize(int width, int height);
  // Appends every byte the program writes to the pane from now on to the file.
  void recordOutput(const std::string& path);
  void killPane();

  Screen screen() const;
  // A tmux format evaluated for the pane, such as "#{window_bell_flag}".
  std::string format(const std::string& formatString) const;
  bool bellRang() const { return format("#{window_bell_flag}") == "1"; }

  // Polls the screen until `expected` holds or `limit` has passed; returns the last capture.
  // `satisfied` tells which.
  Screen waitFor(const std::function<bool(const Screen&)>& expected, bool& satisfied,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // Polls a format until it reads `value`.
  bool waitForFormat(const std::string& formatString, const std::string& value,
                     std::chrono::milliseconds limit = std::chrono::seconds(5)) const;

 private:
  std::string tmux(std::vector<std::string> arguments, bool mustSucceed = true) const;

  std::string socket_;
  std::string scratch_;  // the program's starting folder and HOME
  int panePid_ = 0;
  int width_ = 80;
  int height_ = 25;
};

}  // namespace tabulon::testing
