// evaluateText: the scan of an equation text with each element applied to the levels as it is
// read, so that nothing is kept beyond the one call.
#include "equations/evaluator.h"

#include "cells/numbers.h"
#include "equations/equation_scan.h"

namespace tabulon {

namespace {

using namespace equation_scan;

// Applies every element the scan reads at once.
struct DirectEvaluation {
  Levels levels;

  void reference(int column, int row) { applyOperator(levels, referencedValue(column, row)); }
  void number(float value) { applyOperator(levels, value); }
  void numberText(std::string_view run) { applyOperator(levels, parseNumber(run)); }
  void setOperator(Operator op) { equation_scan::setOperator(levels, op); }
  void openGroup() { equation_scan::openGroup(levels); }
  void closeGroup() { equation_scan::closeGroup(levels); }
  static constexpr bool stopped() { return false; }
};

}  // namespace

float evaluateText(std::string_view text, float start) {
  DirectEvaluation evaluation{Levels(start)};
  scanEquation(text, evaluation);
  return evaluation.levels.finalResult();
}

}  // namespace tabulon
