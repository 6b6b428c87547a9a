// Compiling equation texts into steps with the scan evaluateText uses, following its levels as it
// goes; running the steps; and the forms kept per cell.
#include "equations/compiled_equation.h"

#include <array>

#include "core/sheet.h"
#include "equations/equation_scan.h"

namespace tabulon {

namespace {

using namespace equation_scan;
using Kind = EquationStep::Kind;

// Follows the scan as the evaluation would, level by level and operator by operator, and writes
// down only what depends on cell values: the operands with their operators, the groups, faults.
struct Compiler {
  CompiledEquation equation;
  bool faulted = false;
  int16_t level = 1;
  Operator op = Operator::ADD;
  // The operator of each level from 0 that "(" left, as Levels keeps them; no "(" leaves level
  // MAX_LEVEL. All NONE at the start, which only level 0's entry is read as: an entry above it is
  // written when "(" leaves its level, before anything reads it.
  std::array<Operator, MAX_LEVEL> pendingOp{};

  static int8_t storedLevel(int16_t level) {
    return levelIsStored(level) ? static_cast<int8_t>(level) : int8_t{-1};
  }

  // An operand at a level without an operator changes nothing, so it takes no step. The first
  // operand of a group, added to its 0, joins the step that opened it.
  void operand(Kind addKind, EquationStep step) {
    if (op == Operator::NONE) return;
    std::vector<EquationStep>& steps = equation.steps;
    if (op == Operator::ADD && !steps.empty() && steps.back().kind == Kind::OPEN_GROUP) {
      step.kind = addKind == Kind::ADD_CELL ? Kind::OPEN_THEN_ADD_CELL : Kind::OPEN_THEN_ADD_NUMBER;
      step.keptLevel = steps.back().keptLevel;
      steps.back() = step;
      return;
    }
    step.kind = static_cast<Kind>(static_cast<int>(addKind) + static_cast<int>(op) -
                                  static_cast<int>(Operator::ADD));
    steps.push_back(step);
  }
  void fault(int16_t code, int16_t line) {
    EquationStep step;
    step.kind = Kind::FAULT;
    step.detail = static_cast<uint8_t>(code);
    step.faultLine = line;
    equation.steps.push_back(step);
    faulted = true;
  }

  void reference(int column, int row) {
    if (!inGrid(column, row)) {
      number(referencedValue(column, row));
      return;
    }
    EquationStep step;
    step.valueOffset = static_cast<uint32_t>(
        reinterpret_cast<const char*>(
            &sheet[static_cast<size_t>(column)][static_cast<size_t>(row)].value) -
        reinterpret_cast<const char*>(&sheet));
    operand(Kind::ADD_CELL, step);
  }
  void number(float value) {
    EquationStep step;
    step.number = value;
    operand(Kind::ADD_NUMBER, step);
  }
  void numberText(std::string_view run) {
    try {
      number(parseNumber(run));
    } catch (const ArithmeticFault& raised) {
      fault(raised.faultCode, raised.faultLine);
    }
  }
  void setOperator(Operator chosen) {
    if (levelIsStored(level)) op = chosen;
  }
  void openGroup() {
    if (level >= MAX_LEVEL) {
      fault(faultCodes::OVERFLOW, faultLines::EVALUATE_OVERFLOW);
      return;
    }
    EquationStep step;
    step.kind = Kind::OPEN_GROUP;
    step.keptLevel = storedLevel(level);
    if (levelIsStored(level)) pendingOp[static_cast<size_t>(level)] = op;
    equation.steps.push_back(step);
    ++level;
    op = levelIsStored(level) ? Operator::ADD : Operator::NONE;
  }
  void closeGroup() {
    EquationStep step;
    step.kind = Kind::CLOSE_GROUP;
    step.keptLevel = storedLevel(level);
    if (level > LOWEST_LEVEL) --level;
    step.returnedTo = storedLevel(level);
    op = levelIsStored(level) ? pendingOp[static_cast<size_t>(level)] : Operator::NONE;
    step.detail = static_cast<uint8_t>(op);
    // A close into the levels below 0 changes nothing that is read later: the "(" that leaves
    // level 0 again writes level 0's entry before level 1 can close into it.
    if (step.returnedTo >= 0) equation.steps.push_back(step);
  }
  bool stopped() const { return faulted; }
};

float cellValue(uint32_t valueOffset) {
  return *reinterpret_cast<const float*>(reinterpret_cast<const char*>(&sheet) + valueOffset);
}

}  // namespace

CompiledEquation compileEquation(std::string_view text) {
  Compiler compiler;
  scanEquation(text, compiler);
  EquationStep finish;
  finish.kind = Kind::FINISH;
  finish.detail = static_cast<uint8_t>(compiler.level == 1);
  compiler.equation.steps.push_back(finish);
  compiler.equation.steps.shrink_to_fit();
  return std::move(compiler.equation);
}

float evaluateCompiled(const CompiledEquation& equation, float start) {
  float result = start;
  // The entries of levels 0 to MAX_LEVEL, as Levels keeps them; each is written before it is
  // read, except level 0's, which starts at 0.
  std::array<float, MAX_LEVEL + 1> kept{};
  if (equation.steps.empty()) return result;  // never compiled
  // FINISH ends the loop, so the steps need no count.
  for (const EquationStep* next = equation.steps.data();; ++next) {
    const EquationStep& step = *next;
    switch (step.kind) {
      case Kind::ADD_CELL:
        result = combined(Operator::ADD, result, cellValue(step.valueOffset));
        break;
      case Kind::SUBTRACT_CELL:
        result = combined(Operator::SUBTRACT, result, cellValue(step.valueOffset));
        break;
      case Kind::MULTIPLY_CELL:
        result = combined(Operator::MULTIPLY, result, cellValue(step.valueOffset));
        break;
      case Kind::DIVIDE_CELL:
        result = combined(Operator::DIVIDE, result, cellValue(step.valueOffset));
        break;
      case Kind::ADD_NUMBER:
        result = combined(Operator::ADD, result, step.number);
        break;
      case Kind::SUBTRACT_NUMBER:
        result = combined(Operator::SUBTRACT, result, step.number);
        break;
      case Kind::MULTIPLY_NUMBER:
        result = combined(Operator::MULTIPLY, result, step.number);
        break;
      case Kind::DIVIDE_NUMBER:
        result = combined(Operator::DIVIDE, result, step.number);
        break;
      case Kind::OPEN_THEN_ADD_CELL:
        if (step.keptLevel >= 0) kept[static_cast<size_t>(step.keptLevel)] = result;
        result = combined(Operator::ADD, 0.0f, cellValue(step.valueOffset));
        break;
      case Kind::OPEN_THEN_ADD_NUMBER:
        if (step.keptLevel >= 0) kept[static_cast<size_t>(step.keptLevel)] = result;
        result = combined(Operator::ADD, 0.0f, step.number);
        break;
      case Kind::OPEN_GROUP:
        if (step.keptLevel >= 0) kept[static_cast<size_t>(step.keptLevel)] = result;
        result = 0.0f;
        break;
      case Kind::CLOSE_GROUP: {
        // The closed level's result is its entry and the operand of the level returned to.
        const float operand = result;
        kept[static_cast<size_t>(step.keptLevel)] = result;
        result = kept[static_cast<size_t>(step.returnedTo)];
        const auto op = static_cast<Operator>(step.detail);
        if (op != Operator::NONE) result = combined(op, result, operand);
        break;
      }
      case Kind::FAULT:
        raiseArithmeticFault(step.detail, step.faultLine);
      case Kind::FINISH:
        return step.detail != 0 ? result : kept[1];
      default:
        __builtin_unreachable();  // every kind is handled above
    }
  }
}

namespace kept_forms {

const CompiledEquation& compileKept(int column, int row, const std::string& text) {
  KeptForm& kept = forms[static_cast<size_t>(column)][static_cast<size_t>(row)];
  kept.equation = compileEquation(text);
  kept.stamp = uint64_t{cellVersion(column, row)} + 1;
  return kept.equation;
}

}  // namespace kept_forms

void dropCompiledEquations() {
  for (auto& column : kept_forms::forms) column.fill(kept_forms::KeptForm{});
}

}  // namespace tabulon
