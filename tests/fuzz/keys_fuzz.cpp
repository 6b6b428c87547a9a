// Fuzz target for keys: the whole program on the fake platform, driven by an arbitrary stream of
// characters, extended keys and lock changes. After each stream the screen keeps its layout:
// the column letters on row 2, the status line on row 25, the cursor inside the grid, and
// inside the window when it is inside the sheet; and it is the screen that Home paints afresh.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "app/program.h"
#include "core/display.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

// Waits for a key that one stream may take before the rest of it is dropped.
constexpr int WAIT_BUDGET = 4000;

// Keys that bring the program back to its main loop from any question: Esc clears a typed line
// (or answers a one-key question), Enter ends the line, the space bar passes the title box, a
// format code answers the code question of FORMAT, and the letter A answers PRINT's column
// question, which neither has any other way out (Enter names the current column, which may lie
// outside a sheet that Z made smaller).
constexpr int SETTLE_ROUNDS = 10;

enum class StepKind { KEY, CAPS_ON, CAPS_OFF, NUM_ON, NUM_OFF, IDLE };

struct Step {
  StepKind kind = StepKind::KEY;
  KeyPress key;
  bool ahead = false;  // typed ahead: seen by the polls of long work
};

// The stream: 0 then a scan code is an extended key; 1 then a byte is a lock change, an idle
// wait, or (5) marks the next key as typed ahead; any other byte is that character. The space bar
// that leaves the title box comes first.
std::deque<Step> stepsOf(const uint8_t* data, size_t size) {
  std::deque<Step> steps{Step{StepKind::KEY, KeyPress{false, ' '}}};
  bool ahead = false;
  for (size_t i = 0; i < size; ++i) {
    Step step;
    if (data[i] == 0 && i + 1 < size) {
      step.key = KeyPress{true, data[++i]};
    } else if (data[i] == 1 && i + 1 < size) {
      int control = data[++i] % 6;
      if (control == 5) {
        ahead = true;
        continue;
      }
      step.kind = static_cast<StepKind>(control + 1);
    } else {
      step.key = KeyPress{false, data[i]};
    }
    step.ahead = ahead && step.kind == StepKind::KEY;
    ahead = false;
    steps.push_back(step);
  }
  return steps;
}

std::deque<Step> settleSteps() {
  std::deque<Step> steps;
  for (int round = 0; round < SETTLE_ROUNDS; ++round) {
    for (unsigned char key : {keyCodes::ESCAPE, keyCodes::ENTER, static_cast<unsigned char>(' '),
                              static_cast<unsigned char>('2'), static_cast<unsigned char>('A')}) {
      steps.push_back(Step{StepKind::KEY, KeyPress{false, key}});
    }
  }
  return steps;
}

// The fake platform with the fuzz input as its keyboard.
class KeysPlatform : public FakePlatform {
 public:
  explicit KeysPlatform(std::deque<Step> steps) : steps_(std::move(steps)) {}

  std::optional<KeyPress> pollKey() override {
    if (steps_.empty() || !steps_.front().ahead) return std::nullopt;
    return next(false);
  }
  std::optional<KeyPress> waitKey() override {
    if (!settling_ && (steps_.empty() || ++waits_ > WAIT_BUDGET)) {
      settling_ = true;
      steps_ = settleSteps();
    }
    return next(true);
  }
  LockStates lockStates() override { return locks_; }
  LockStates locks() const { return locks_; }
  // A fault ends a command before it drew all it changed, End stops a redraw, and WINDOW titles
  // once on leave their row number or letter in the headers: the screen may then differ from the
  // one Home paints, as intended.
  // So does, until the screen is cleared, a text in the window longer than a cell (an overflow
  // text, a long fraction), which covers the next cells until they are drawn again, and an
  // overflow text shorter than the field (a number with more integer digits than the format
  // has), which leaves the rest of the field as it was.
  void writeText(std::string_view cp437) override {
    if (cp437.substr(0, 6) == "ERROR ") {
      partlyDrawn_ = true;
      faultAfterHome_ = beforeHome_.has_value();
    }
    const int row = screen().cursorRow();
    const bool inWindow = row >= 3 && row <= 24;
    const bool shortOverflow = !cp437.empty() && cp437[0] == '%' && cp437.size() < 8;
    if (inWindow && (cp437.size() > static_cast<size_t>(CELL_WIDTH) || shortOverflow)) {
      unevenText_ = true;
    }
    FakePlatform::writeText(cp437);
  }
  void clearScreen() override {
    unevenText_ = false;
    FakePlatform::clearScreen();
  }
  bool partlyDrawn() const { return partlyDrawn_ || unevenTextBeforeHome_; }
  // The screen and cursor as the keys left them, before Home painted them afresh.
  const std::optional<ScreenBuffer>& beforeHome() const { return beforeHome_; }

 private:
  std::optional<KeyPress> next(bool waiting) {
    if (titleMode == 'R' || titleMode == 'C') partlyDrawn_ = true;
    if (steps_.empty()) {
      if (!waiting) return std::nullopt;
      // One wait that times out, so that the status line is drawn; then Home, Enter if a value
      // the redraw met could not be shown (the fault waits for a key), and one more wait that
      // times out; the next one ends the run.
      if (!idledAtEnd_) {
        idledAtEnd_ = true;
        return std::nullopt;
      }
      if (!beforeHome_) {
        beforeHome_ = screen();
        unevenTextBeforeHome_ = unevenText_;
        return KeyPress::ofScan(scanCodes::HOME);
      }
      if (faultAfterHome_) {
        faultAfterHome_ = false;
        return KeyPress::ofCharacter(keyCodes::ENTER);
      }
      if (!idledAfterHome_) {
        idledAfterHome_ = true;
        return std::nullopt;
      }
      throw ScriptFinished{};
    }
    Step step = steps_.front();
    steps_.pop_front();
    switch (step.kind) {
      case StepKind::KEY:
        if (step.key == KeyPress::ofScan(scanCodes::END)) partlyDrawn_ = true;
        return step.key;
      case StepKind::CAPS_ON:
        locks_.capsLock = true;
        break;
      case StepKind::CAPS_OFF:
        locks_.capsLock = false;
        break;
      case StepKind::NUM_ON:
        locks_.numLock = true;
        break;
      case StepKind::NUM_OFF:
        locks_.numLock = false;
        break;
      case StepKind::IDLE:
        break;
    }
    return std::nullopt;
  }

  std::deque<Step> steps_;
  bool settling_ = false;
  bool idledAtEnd_ = false;
  bool idledAfterHome_ = false;
  bool faultAfterHome_ = false;
  bool partlyDrawn_ = false;
  bool unevenText_ = false;
  bool unevenTextBeforeHome_ = false;
  std::optional<ScreenBuffer> beforeHome_;
  int waits_ = 0;
  LockStates locks_;
};

[[noreturn]] void fail(const char* what, const FakePlatform& fake) {
  std::fprintf(stderr, "keys: %s\n", what);
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    std::fprintf(stderr, "%2d|%s|\n", row, fake.row(row).c_str());
  }
  std::fprintf(stderr, "cursor %d,%d window %d,%d of %d,%d sheet %d,%d\n", curCol, curRow, winLeft,
               winTop, visCols, visRows, maxCol, maxRow);
  std::abort();
}

void checkLayout(const KeysPlatform& fake, bool quit) {
  if (maxCol < 1 || maxCol > GRID_COLS || maxRow < 1 || maxRow > GRID_ROWS) {
    fail("the sheet size left the grid", fake);
  }
  // After Z makes the sheet smaller the cursor and the window may stay beyond its new size until
  // the next GOTO or paging key, so they are held to the grid; a cursor inside the sheet is
  // inside the window.
  if (curCol < 1 || curCol > GRID_COLS || curRow < 1 || curRow > GRID_ROWS) {
    fail("the cursor left the grid", fake);
  }
  const bool inSheet = curCol <= maxCol && curRow <= maxRow;
  if (inSheet && !isVisible(curCol, curRow)) fail("the cursor left the window", fake);
  if (visCols < 1 || visCols > VIEW_COLS || visRows < 1 || visRows > VIEW_ROWS || winLeft < 0 ||
      winLeft + visCols > GRID_COLS || winTop < 0 || winTop + visRows > GRID_ROWS) {
    fail("the window left the grid", fake);
  }

  // Row 2: a block of three, the letter and three more for each visible column, from column 3.
  const std::string letters = fake.row(2);
  const std::string blocks(3, static_cast<char>(0xDB));
  for (int k = 1; k <= visCols; ++k) {
    std::string header = letters.substr(static_cast<size_t>(2 + (k - 1) * CELL_WIDTH), CELL_WIDTH);
    char letter = header[4];
    bool known = letter == columnLetter(winLeft + k) || (k == 1 && letter == 'A');
    if (header.substr(0, 3) != blocks || header.substr(5, 4) != " " + blocks || header[3] != ' ' ||
        !known) {
      fail("row 2 lost the column letters", fake);
    }
  }

  // Row 25: the status line, with the lock states as they are.
  const std::string status = fake.row(25);
  LockStates locks = fake.locks();
  if (status.substr(0, 8) != "[/]=Menu" || status.substr(26, 22) != "Tabulon - Spread sheet" ||
      status.substr(63, 8) != (locks.capsLock ? "Caps On " : "Caps Off") ||
      status.substr(72, 7) != (locks.numLock ? "Numbers" : "Cursor ")) {
    fail("row 25 lost the status line", fake);
  }
  if (fake.attributeAt(25, 1) != attributes::STATUS) fail("the status line lost its colours", fake);

  if (quit) return;
  if (const auto& before = fake.beforeHome(); before && !fake.partlyDrawn()) {
    const ScreenBuffer& after = fake.screen();
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
      for (int column = 1; column <= SCREEN_COLS; ++column) {
        const ScreenCell& was = before->at(row, column);
        const ScreenCell& is = after.at(row, column);
        // A computed cell stays bright until it is drawn again; a number leaves the ninth column
        // of its cell as it was, and the contents line the last column of row 1.
        const bool inWindow = row >= 3 && row <= 24 && column >= 4;
        const bool marked = was.character == is.character && was.attribute == 15 &&
                            is.attribute == attributes::NORMAL;
        const bool ninthColumn = (column - 3) % CELL_WIDTH == 0;
        const bool contentsEnd = row == 1 && column == SCREEN_COLS;
        if (!(was == is) && !(inWindow && (marked || ninthColumn)) && !contentsEnd) {
          std::fprintf(stderr, "row %d column %d before Home: %d in %d; the row was |%s|\n", row,
                       column, before->at(row, column).character, before->at(row, column).attribute,
                       before->rowText(row).c_str());
          fail("Home painted another screen", fake);
        }
      }
    }
    if (before->cursorRow() != after.cursorRow() ||
        before->cursorColumn() != after.cursorColumn()) {
      fail("Home moved the cursor", fake);
    }
  }
  // Back at the main loop: row 1 names the current cell, which is highlighted.
  const std::string contents = fake.row(1);
  if (contents.substr(0, 4) != std::string(1, columnLetter(curCol)) + rowText(curRow) + "=") {
    fail("the stream did not end at the main loop", fake);
  }
  if (inSheet &&
      fake.attributeAt(cellScreenRow(curRow), cellScreenColumn(curCol)) != attributes::HIGHLIGHT) {
    fail("the current cell is not highlighted", fake);
  }
}

}  // namespace
}  // namespace tabulon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabulon;
  KeysPlatform fake(stepsOf(data, size));
  setPlatform(fake);
  bool quit = false;
  try {
    runProgram();
    quit = true;
  } catch (const ScriptFinished&) {
  }
  checkLayout(fake, quit);
  return 0;
}
