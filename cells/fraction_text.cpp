// fractionText: a number as a whole part and a fraction in halves to thirty-seconds, reduced to
// lowest terms and shortened to eighths when it does not fit the field.
#include <algorithm>
#include <cmath>
#include <string>

#include "cells/formats.h"
#include "cells/numbers.h"
#include "core/faults.h"

namespace tabulon {

namespace {

constexpr int SHORTER_DENOMINATOR = 8;

struct Fraction {
  double whole;
  int numerator;
  int denominator;
};

// The fraction part (A - N) in units of 1/denominator, rounded ties to even and then reduced
// while the numerator is even.
Fraction nearestFraction(double whole, double part, int denominator) {
  auto units = [&](int over) { return static_cast<int>(*roundToInt16(part * over)); };
  int numerator = units(denominator);
  while (numerator % 2 == 0 && denominator > 1) {
    denominator /= 2;
    numerator = units(denominator);
  }
  // A part that rounds up to a whole unit (2.99 reads 1/1) is carried: 3 and no fraction.
  if (numerator == denominator) return {whole + 1, 0, 1};
  return {whole, numerator, denominator};
}

std::string wholeDigits(double whole) {
  return std::to_string(static_cast<long>(whole));
}

}  // namespace

std::string fractionText(float x, int denominator) {
  double magnitude = std::fabs(static_cast<double>(x));
  std::string sign = x < 0 ? "-" : "";
  double whole = std::floor(magnitude);
  // The limit applies to the whole part as it stands; a carry may then show 32768.
  if (!(whole <= FRACTION_LIMIT)) {
    raiseFault(faultCodes::OVERFLOW, faultLines::FRACTION_WHOLE_TOO_LARGE);
  }
  double part = magnitude - whole;
  denominator = std::clamp(denominator, 1, 32);

  std::string text;
  for (;;) {
    Fraction fraction = nearestFraction(whole, part, denominator);
    std::string wholeText = fraction.whole == 0 ? "" : wholeDigits(fraction.whole);
    if (fraction.numerator == 0) {
      text = sign + (wholeText.empty() ? "0" : wholeText) + "    ";
    } else {
      text = sign + wholeText + " " + std::to_string(fraction.numerator) + "/" +
             std::to_string(fraction.denominator);
    }
    if (text.size() <= static_cast<size_t>(FIELD_WIDTH)) break;
    if (fraction.denominator <= SHORTER_DENOMINATOR) return text;
    denominator = SHORTER_DENOMINATOR;
  }
  return std::string(static_cast<size_t>(FIELD_WIDTH) - text.size(), ' ') + text;
}

}  // namespace tabulon
