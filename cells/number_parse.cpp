// parseNumber: a typed number in plain, fraction (3/4) or mixed (1 1/2, 1.1/2) notation, worked
// out in single precision.
#include <cmath>

#include "cells/numbers.h"
#include "core/faults.h"

namespace tabulon {

namespace {

// Each part of the text is read straight to the nearest single, infinite when too large; such a
// part, or a result beyond the largest single, is an overflow.
float checkedResult(float result) {
  if (!std::isfinite(result)) {
    raiseArithmeticFault(faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE);
  }
  return result;
}

float divided(float numerator, float denominator) {
  if (denominator == 0.0f) {
    raiseArithmeticFault(faultCodes::DIVISION_BY_ZERO, faultLines::NUMBER_ZERO_DENOMINATOR);
  }
  return checkedResult(numerator / denominator);
}

// The position of the blank or "." that splits a whole part from the numerator, if any. A blank
// in first place separates nothing, so the "." is looked for instead.
size_t mixedSeparator(std::string_view text) {
  size_t blank = text.find(' ');
  if (blank != std::string_view::npos && blank != 0) return blank;
  return text.find('.');
}

}  // namespace

float parseNumber(std::string_view text) {
  size_t slash = text.find('/');
  if (slash == std::string_view::npos) return checkedResult(numericValue(text));

  float denominator = checkedResult(numericValue(text.substr(slash + 1)));
  std::string_view before = text.substr(0, slash);

  size_t separator = mixedSeparator(before);
  NumericReading whole;
  if (separator != std::string_view::npos) whole = readNumeric(before.substr(0, separator));
  // A whole part without a digit (".5/2", "-.5/2") is no whole part: the text is a plain
  // number over the denominator, so ".5/2" is 0.25.
  if (!whole.readDigits) return divided(checkedResult(numericValue(before)), denominator);

  float wholeValue = checkedResult(whole.value);
  float numerator = checkedResult(numericValue(before.substr(separator + 1)));
  // The fraction takes the sign of the whole part. A whole part written as 0 still has the sign
  // it was typed with, so "0 1/2" is 0.5 and "-0 1/2" is -0.5 rather than 0.
  float sign = std::signbit(wholeValue) ? -1.0f : 1.0f;
  float fraction = divided(numerator, denominator);
  return checkedResult(wholeValue + sign * fraction);
}

}  // namespace tabulon
