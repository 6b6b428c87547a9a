// Drawing that skips the cells the page already shows against drawing every cell: the same
// random edits, passes, scrolls and stray writes give the same page, character for character and
// attribute for attribute, with the cursor in the same place.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/faults.h"
#include "core/sheet.h"
#include "equations/evaluator.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

// A platform that keeps no page to look at, so that every cell is drawn in full.
class BlindFake : public FakePlatform {
 public:
  const ScreenBuffer* page() const override { return nullptr; }
};

struct Snapshot {
  std::vector<std::string> rows;
  std::vector<int> attributeRows;  // every attribute, row by row
  int cursorRow = 0, cursorColumn = 0;
  bool operator==(const Snapshot&) const = default;
};

// Where two pages first differ, for the failure message.
std::string firstDifference(const Snapshot& got, const Snapshot& wanted) {
  for (size_t i = 0; i < got.rows.size(); ++i) {
    if (got.rows[i] != wanted.rows[i]) {
      return "row " + std::to_string(i + 1) + ":\n  " + got.rows[i] + "\n  " + wanted.rows[i];
    }
  }
  for (size_t i = 0; i < got.attributeRows.size(); ++i) {
    if (got.attributeRows[i] != wanted.attributeRows[i]) {
      return "attribute at row " + std::to_string(i / SCREEN_COLS + 1) + ", column " +
             std::to_string(i % SCREEN_COLS + 1) + ": " + std::to_string(got.attributeRows[i]) +
             " instead of " + std::to_string(wanted.attributeRows[i]);
    }
  }
  return "cursor at " + std::to_string(got.cursorRow) + "," + std::to_string(got.cursorColumn) +
         " instead of " + std::to_string(wanted.cursorRow) + "," +
         std::to_string(wanted.cursorColumn);
}

Snapshot snapshotOf(const FakePlatform& fake) {
  Snapshot shot;
  for (int row = 1; row <= SCREEN_ROWS; ++row) {
    shot.rows.push_back(fake.row(row));
    for (int column = 1; column <= SCREEN_COLS; ++column) {
      shot.attributeRows.push_back(fake.attributeAt(row, column));
    }
  }
  shot.cursorRow = fake.screen().cursorRow();
  shot.cursorColumn = fake.screen().cursorColumn();
  return shot;
}

// One random session on `fake`: the pages after each step, and what each step was.
std::vector<Snapshot> session(FakePlatform& fake, unsigned seed, std::vector<std::string>& steps) {
  setPlatform(fake);
  resetSheetState();
  std::mt19937 random(seed);
  auto below = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
  auto pick = [&](const auto& table) { return table[random() % std::size(table)]; };
  const float values[] = {0.0f, 1.0f, 2.5f, -3.0f, 1e6f, 123456789.0f, 0.001f, 7.0f};
  const char formats[] = {'G', '2', '0', 'I', '$', 'H', 'D', '@', 'B', '!', '7'};
  const char globals[] = {'2', 'I', '0', 'H', 'D', 'B', '!'};
  const char* const labels[] = {"label", "other", "longer than a cell", ""};
  const char* const equations[] = {"A01*2", "B02+1", "7", "A01+B01", "C03/4", "A01/0", "-A02"};
  const int attributes[] = {attributes::NORMAL, attributes::COMPUTED, attributes::HIGHLIGHT, 0};

  redrawScreen();
  highlightCursor();
  std::vector<Snapshot> pages;
  for (int step = 0; step < 40; ++step) {
    const int column = 1 + below(10);
    const int row = 1 + below(26);
    std::string done;
    try {
      switch (below(10)) {
        case 0:
        case 1: {
          Cell& cell = cellAt(column, row);
          cell.format = pick(formats);
          cell.value = pick(values);
          cell.text = below(2) == 0 ? pick(equations) : "";
          if (cell.isLabel()) cell.text = pick(labels);
          done = "cell " + std::to_string(column) + "," + std::to_string(row);
          if (below(2) == 0) drawCell(column, row);
          break;
        }
        case 2:
        case 3:
          done = "compute";
          computeCommand();
          break;
        case 4:
          done = "global format";
          globalFormat = pick(globals);
          break;
        case 5:
          // Bold switched, or the clock moved on: stamps show a new time.
          if (below(2) == 0) {
            done = "bold";
            boldMode = below(2) == 0 ? "ON" : "OFF";
          } else {
            done = "clock";
            fake.setClock({below(24), below(60), below(60), 1 + below(12), 1 + below(28), 1994});
          }
          break;
        case 6:
          done = "scroll";
          winLeft = static_cast<int16_t>(below(3));
          winTop = static_cast<int16_t>(below(4));
          curCol = static_cast<int16_t>(winLeft + 1 + below(visCols));
          curRow = static_cast<int16_t>(winTop + 1 + below(visRows));
          redrawScreen();
          highlightCursor();
          break;
        case 7: {
          // Something else writes over part of the page, in any attribute.
          done = "scribble";
          fake.setAttribute(pick(attributes));
          fake.placeCursor(2 + below(23), 1 + below(80));
          fake.writeText(std::string(static_cast<size_t>(1 + below(12)), "x 7."[below(4)]));
          fake.setCellAttributes(2 + below(23), 1 + below(80), 1 + below(10), pick(attributes));
          // And the start of one cell's columns, as far as that cell reaches or a little short.
          fake.setCellAttributes(cellScreenRow(winTop + 1 + below(visRows)),
                                 cellScreenColumn(winLeft + 1 + below(visCols)), 1 + below(9),
                                 pick(attributes));
          fake.setAttribute(below(3) == 0 ? pick(attributes) : attributes::NORMAL);
          break;
        }
        case 8:
          done = "cursor";
          unhighlightCursor();
          curCol = static_cast<int16_t>(winLeft + 1 + below(visCols));
          curRow = static_cast<int16_t>(winTop + 1 + below(visRows));
          highlightCursor();
          break;
        default:
          // A cell drawn again as a command draws it, with or without its computation.
          done = "computed cell";
          if (below(2) == 0) {
            evaluateCell(column, row);
            drawComputedCell(column, row);
          } else {
            drawCell(column, row);
          }
          break;
      }
    } catch (const RunFault&) {
      done += " (fault)";
    }
    steps.push_back(done);
    pages.push_back(snapshotOf(fake));
  }
  return pages;
}

TEST(ComputeRedraw, SkippingCellsThePageShowsGivesTheScreenOfDrawingThemAll) {
  // Each session clears the page first, so the two platforms serve every seed.
  FakePlatform skipping;
  BlindFake drawingAll;
  for (unsigned seed = 1; seed <= 80; ++seed) {
    std::vector<std::string> steps, sameSteps;
    const std::vector<Snapshot> skipped = session(skipping, seed, steps);
    const std::vector<Snapshot> drawn = session(drawingAll, seed, sameSteps);
    ASSERT_EQ(steps, sameSteps);
    for (size_t i = 0; i < skipped.size(); ++i) {
      ASSERT_TRUE(skipped[i] == drawn[i]) << "seed " << seed << ", step " << i << " (" << steps[i]
                                          << "): " << firstDifference(skipped[i], drawn[i]);
    }
  }
  resetSheetState();
}

// One cell drawn, then one or two of its columns (or the one after it) changed by another write,
// then drawn again: every such change is put right as a full drawing would.
TEST(ComputeRedraw, DrawingACellAgainRepairsEveryColumnAnotherWriteChanged) {
  struct Damage {
    bool character;  // a character written, else an attribute set
    int attribute;
  };
  const Damage damages[] = {{false, 0},
                            {false, attributes::COMPUTED},
                            {false, attributes::HIGHLIGHT},
                            {true, attributes::NORMAL},
                            {true, attributes::COMPUTED}};
  auto drawAfterDamage = [](FakePlatform& fake, bool computed, int offset, int count,
                            const Damage& damage) {
    setPlatform(fake);
    resetSheetState();
    Cell& cell = cellAt(2, 3);
    cell.format = GENERAL_FORMAT;
    cell.text = "5";
    redrawScreen();
    auto draw = [&] {
      if (computed) {
        evaluateCell(2, 3);
      } else {
        drawCell(2, 3);
      }
    };
    draw();
    const int row = cellScreenRow(3), column = cellScreenColumn(2) + offset;
    if (damage.character) {
      fake.setAttribute(damage.attribute);
      fake.placeCursor(row, column);
      fake.writeText(std::string(static_cast<size_t>(count), '9'));
      fake.setAttribute(attributes::NORMAL);
    } else {
      fake.setCellAttributes(row, column, count, damage.attribute);
    }
    draw();
    return snapshotOf(fake);
  };
  FakePlatform skipping;  // each drawing clears the page first
  BlindFake drawingAll;
  for (bool computed : {false, true}) {
    for (int offset = 0; offset <= CELL_WIDTH; ++offset) {
      for (int count : {1, 2}) {
        for (const Damage& damage : damages) {
          const Snapshot repaired = drawAfterDamage(skipping, computed, offset, count, damage);
          const Snapshot drawn = drawAfterDamage(drawingAll, computed, offset, count, damage);
          EXPECT_TRUE(repaired == drawn)
              << (computed ? "computed" : "drawn") << ", offset " << offset << ", count " << count
              << (damage.character ? ", character" : ", attribute ") << damage.attribute << ": "
              << firstDifference(repaired, drawn);
        }
      }
    }
  }
  resetSheetState();
}

// A label or blank shows what its text says, which its value and codes do not tell: drawn again
// after a change of text alone, it shows the new text.
TEST(ComputeRedraw, ALabelDrawnAgainShowsItsNewText) {
  FakePlatform fake;
  setPlatform(fake);
  resetSheetState();
  redrawScreen();
  for (const char* text : {"abc", "xyz", ""}) {
    Cell& cell = cellAt(2, 3);
    cell.format = LABEL_FORMAT;
    cell.text = text;
    drawCell(2, 3);
    EXPECT_EQ(fake.row(cellScreenRow(3)).substr(cellScreenColumn(2) - 1, CELL_WIDTH),
              (std::string(text) + "         ").substr(0, CELL_WIDTH));
  }
  resetSheetState();
}

}  // namespace
}  // namespace tabulon
