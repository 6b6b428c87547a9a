// The compiled form of an equation text: its elements in order, with references resolved to the
// cell values they read and numbers already read, kept per cell and remade when its text changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

struct EquationStep {
  enum class Kind : uint8_t { REFERENCE, NUMBER, SET_OPERATOR, OPEN_GROUP, CLOSE_GROUP, FAULT };
  const float* source = nullptr;  // REFERENCE: the value it reads
  float number = 0.0f;            // NUMBER: its value
  int16_t faultLine = 0;          // FAULT: the line it reports
  Kind kind = Kind::NUMBER;
  uint8_t detail = 0;  // SET_OPERATOR: the operator; FAULT: the fault code
};

// The steps evaluate exactly as the text does, step for step: the same operations on the same
// values in the same order, and the same fault at the same point. A number that faults when read
// becomes a FAULT step, the last one, since evaluation never passes it.
struct CompiledEquation {
  std::vector<EquationStep> steps;
};

CompiledEquation compileEquation(std::string_view text);

// The result of the compiled text evaluated with level 1 starting from `start`; the same value,
// bit for bit, and the same faults as evaluateText of that text.
float evaluateCompiled(const CompiledEquation& equation, float start);

// The compiled form of `text` held by cell (column, row), which must lie within the grid: the one
// kept for the cell when it was made from this same text, otherwise made now and kept. Keying by
// the text itself means no change to a cell can leave a form that no longer matches it.
const CompiledEquation& compiledEquationOf(int column, int row, const std::string& text);

// Frees every kept form; the next evaluation of each cell compiles its text again.
void dropCompiledEquations();

}  // namespace tabulon
