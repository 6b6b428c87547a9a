// Compiling equation texts into steps with the scan evaluateText uses, running the steps, and the
// forms kept per cell.
#include "equations/compiled_equation.h"

#include <array>

#include "core/sheet.h"
#include "equations/equation_scan.h"

namespace tabulon {

namespace {

using namespace equation_scan;

// Records every element the scan reads as a step.
struct Compiler {
  CompiledEquation equation;
  bool faulted = false;

  void add(EquationStep step) { equation.steps.push_back(step); }
  void reference(int column, int row) {
    add({.source = &referencedValue(column, row), .kind = EquationStep::Kind::REFERENCE});
  }
  void number(float value) { add({.number = value, .kind = EquationStep::Kind::NUMBER}); }
  void numberText(std::string_view run) {
    try {
      number(parseNumber(run));
    } catch (const ArithmeticFault& fault) {
      add({.faultLine = fault.faultLine,
           .kind = EquationStep::Kind::FAULT,
           .detail = static_cast<uint8_t>(fault.faultCode)});
      faulted = true;
    }
  }
  void setOperator(Operator op) {
    add({.kind = EquationStep::Kind::SET_OPERATOR, .detail = static_cast<uint8_t>(op)});
  }
  void openGroup() { add({.kind = EquationStep::Kind::OPEN_GROUP}); }
  void closeGroup() { add({.kind = EquationStep::Kind::CLOSE_GROUP}); }
  bool stopped() const { return faulted; }
};

struct KeptForm {
  std::string text;  // what `equation` was compiled from
  CompiledEquation equation;
};

// Indexed like the sheet: [column][row].
using KeptForms = std::array<std::array<KeptForm, GRID_ROWS + 1>, GRID_COLS + 1>;
KeptForms keptForms;

}  // namespace

CompiledEquation compileEquation(std::string_view text) {
  Compiler compiler;
  scanEquation(text, compiler);
  compiler.equation.steps.shrink_to_fit();
  return std::move(compiler.equation);
}

float evaluateCompiled(const CompiledEquation& equation, float start) {
  Levels levels(start);
  for (const EquationStep& step : equation.steps) {
    switch (step.kind) {
      case EquationStep::Kind::REFERENCE:
        applyOperator(levels, *step.source);
        break;
      case EquationStep::Kind::NUMBER:
        applyOperator(levels, step.number);
        break;
      case EquationStep::Kind::SET_OPERATOR:
        setOperator(levels, static_cast<Operator>(step.detail));
        break;
      case EquationStep::Kind::OPEN_GROUP:
        openGroup(levels);
        break;
      case EquationStep::Kind::CLOSE_GROUP:
        closeGroup(levels);
        break;
      case EquationStep::Kind::FAULT:
        raiseArithmeticFault(step.detail, step.faultLine);
    }
  }
  return levels.finalResult();
}

const CompiledEquation& compiledEquationOf(int column, int row, const std::string& text) {
  KeptForm& kept = keptForms[static_cast<size_t>(column)][static_cast<size_t>(row)];
  if (kept.text != text) {
    kept.equation = compileEquation(text);
    kept.text = text;
  }
  return kept.equation;
}

void dropCompiledEquations() {
  for (auto& column : keptForms) column.fill(KeptForm{});
}

}  // namespace tabulon
