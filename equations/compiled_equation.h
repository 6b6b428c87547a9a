// The compiled form of an equation text: its elements in order, with references resolved to grid
// positions, numbers already read and the operator in force at each operand already known, kept
// per cell and remade whenever the cell's text changes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheet.h"

namespace tabulon {

// One step, 8 bytes. Which operator applies to an operand, and which level a parenthesis leaves
// and returns to, follow from the text alone, so they are settled when it is compiled.
struct EquationStep {
  enum class Kind : uint8_t {
    // An operand combined with the running result by the operator of the name; the operand is
    // the value of the cell at `valueOffset` bytes into the grid, or `number` (a constant, or a
    // reference outside the grid).
    ADD_CELL,
    SUBTRACT_CELL,
    MULTIPLY_CELL,
    DIVIDE_CELL,
    ADD_NUMBER,
    SUBTRACT_NUMBER,
    MULTIPLY_NUMBER,
    DIVIDE_NUMBER,
    // OPEN_GROUP followed by ADD_CELL or ADD_NUMBER, in one step.
    OPEN_THEN_ADD_CELL,
    OPEN_THEN_ADD_NUMBER,
    OPEN_GROUP,   // keeps the result as level `keptLevel`'s (none when -1) and starts from 0
    CLOSE_GROUP,  // see evaluateCompiled
    FAULT,        // raises fault `detail` at line `faultLine`
    FINISH,       // the last step: the result, or level 1's entry when `detail` is 0
  };
  // Zero until set: the compiler sets every field that the step's kind reads.
  Kind kind = Kind::ADD_NUMBER;
  uint8_t detail{};     // CLOSE_GROUP: the operator of the level returned to; FAULT: the code
  int8_t keptLevel{};   // OPEN_GROUP, CLOSE_GROUP: the level whose entry gets the result, or -1
  int8_t returnedTo{};  // CLOSE_GROUP: the level whose entry comes back (0 or above: a close
                        // into the levels below 0 takes no step)
  union {
    float number;
    uint32_t valueOffset;
    int16_t faultLine;
  };
  EquationStep() : number() {}
};

// The steps evaluate exactly as the text does: the same operations on the same values in the
// same order, and the same fault at the same point, so the result is the same bit for bit. A
// number or group that faults when reached is a FAULT step, the last but FINISH.
struct CompiledEquation {
  std::vector<EquationStep> steps;  // empty, or ending with FINISH
};

CompiledEquation compileEquation(std::string_view text);

// The result of the compiled text evaluated with level 1 starting from `start`; the same value,
// bit for bit, and the same faults as evaluateText of that text.
float evaluateCompiled(const CompiledEquation& equation, float start);

namespace kept_forms {

struct KeptForm {
  uint64_t stamp{};  // 1 + the version of the cell whose text `equation` came from; 0: none
  CompiledEquation equation;
};
// Indexed like the sheet: [column][row].
inline std::array<std::array<KeptForm, GRID_ROWS + 1>, GRID_COLS + 1> forms;

const CompiledEquation& compileKept(int column, int row, const std::string& text);

}  // namespace kept_forms

// The compiled form of `text`, the text of cell (column, row), which must lie within the grid: the
// one kept for the cell when it was made from the same version of the cell, otherwise made now
// and kept. Every change to a cell's text gives the cell a new version (cellAt), so no change
// can leave a form that no longer matches its text. Inline: COMPUTE asks it of every equation.
inline const CompiledEquation& compiledEquationOf(int column, int row, const std::string& text) {
  const kept_forms::KeptForm& kept =
      kept_forms::forms[static_cast<size_t>(column)][static_cast<size_t>(row)];
  if (kept.stamp == uint64_t{cellVersion(column, row)} + 1) [[likely]] {
    return kept.equation;
  }
  return kept_forms::compileKept(column, row, text);
}

// Frees every kept form; the next evaluation of each cell compiles its text again.
void dropCompiledEquations();

}  // namespace tabulon
