// The questions asked on screen row 1 and the one-line editor that reads their answers.
#include "core/prompt.h"

#include <algorithm>

#include "core/platform.h"

namespace tabulon {

namespace {

constexpr int PROMPT_ROW = 1;
constexpr int PROMPT_ROW_BLANKS = 79;
// Where the echo starts at the latest when a long prompt fills the row, so that typing stays
// visible.
constexpr int LAST_ECHO_START = 70;

// The typed line echoed after the prompt, within row 1 only. A line longer than the room left
// shows its last characters, so the text scrolls within the row.
class LineEcho {
 public:
  explicit LineEcho(int startColumn)
      : start_(std::min(startColumn, LAST_ECHO_START)), room_(SCREEN_COLS - start_ + 1) {}

  void show(const std::string& line) {
    Platform& screen = platform();
    std::string visible = line.size() < static_cast<size_t>(room_)
                              ? line
                              : line.substr(line.size() - static_cast<size_t>(room_ - 1));
    screen.placeCursor(PROMPT_ROW, start_);
    screen.writeText(visible);
    int erase = shown_ - static_cast<int>(visible.size());
    if (erase > 0) {
      screen.writeBlanks(erase);
      screen.placeCursor(PROMPT_ROW, start_ + static_cast<int>(visible.size()));
    }
    shown_ = static_cast<int>(visible.size());
  }

 private:
  int start_;
  int room_;
  int shown_ = 0;
};

// Reads a line typed at row 1 from `startColumn`, just after the prompt.
std::string editLine(int startColumn) {
  Platform& screen = platform();
  LineEcho echo(startColumn);
  std::string line;
  for (;;) {
    KeyPress key = waitForAnyKey();
    if (key.is(keyCodes::BACKSPACE) || key.isExtended(scanCodes::LEFT)) {
      if (line.empty()) continue;
      line.pop_back();
    } else if (key.is(keyCodes::ESCAPE)) {
      line.clear();
    } else if (key.is(keyCodes::ENTER)) {
      return line;
    } else if (key.isExtended(scanCodes::UNMAPPED)) {
      screen.beep();
      continue;
    } else if (key.extended) {
      continue;  // other extended keys have no meaning while typing
    } else {
      if (line.size() >= MAX_ANSWER) continue;
      line.push_back(static_cast<char>(key.code));
    }
    echo.show(line);
  }
}

}  // namespace

void clearPromptRow() {
  Platform& screen = platform();
  screen.placeCursor(PROMPT_ROW, 1);
  screen.writeBlanks(PROMPT_ROW_BLANKS);
  screen.placeCursor(PROMPT_ROW, 1);
}

std::string answerField(std::string_view line) {
  size_t start = line.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return {};
  std::string_view rest = line.substr(start);
  if (rest.front() == '"') {
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find('"')));
  }
  return std::string(rest.substr(0, rest.find(',')));
}

std::string promptLine(std::string_view prompt) {
  clearPromptRow();
  platform().writeText(prompt);
  return editLine(1 + static_cast<int>(prompt.size()));
}

std::string promptAnswer(std::string_view prompt) {
  return answerField(promptLine(prompt));
}

std::string promptAnswer(std::string_view leadIn, std::string_view prompt) {
  clearPromptRow();
  platform().writeText(leadIn);
  platform().writeText(prompt);
  return answerField(editLine(1 + static_cast<int>(leadIn.size() + prompt.size())));
}

KeyPress askKey(std::string_view question) {
  clearPromptRow();
  platform().writeText(question);
  return waitForAnyKey();
}

}  // namespace tabulon
