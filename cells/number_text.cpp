// numberText: the full text of a number, from the correctly rounded 16-digit decimal form of the
// exact single-precision value.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "cells/formats.h"

namespace tabulon {

namespace {

constexpr int SIGNIFICANT_DIGITS = 16;

std::string withoutTrailingZeros(std::string digits) {
  size_t last = digits.find_last_not_of('0');
  digits.erase(last == std::string::npos ? 0 : last + 1);
  return digits;
}

std::string threeDigitExponent(int exponent) {
  std::string digits = std::to_string(std::abs(exponent));
  while (digits.size() < 3) digits.insert(0, "0");
  return (exponent < 0 ? "-" : "+") + digits;
}

}  // namespace

std::string numberText(float x) {
  if (x == 0.0f) return " 0";

  // d.ddddddddddddddde+XX: the magnitude rounded to 16 significant digits. A whole float below
  // 10^16 has at most 16 digits, so it comes out exact.
  char buffer[64];
  double magnitude = std::fabs(static_cast<double>(x));
  auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                               std::chars_format::scientific, SIGNIFICANT_DIGITS - 1);
  std::string scientific(buffer, written.ptr);
  size_t exponentMark = scientific.find('e');
  std::string digits = scientific.substr(0, 1) + scientific.substr(2, exponentMark - 2);
  int exponent = std::atoi(scientific.c_str() + exponentMark + 1);

  std::string text = x < 0 ? "-" : " ";
  if (exponent >= -1 && exponent < SIGNIFICANT_DIGITS) {
    size_t wholeCount = static_cast<size_t>(exponent + 1);
    text += digits.substr(0, wholeCount);
    std::string fraction = withoutTrailingZeros(digits.substr(wholeCount));
    if (!fraction.empty()) text += "." + fraction;
  } else {
    std::string rest = withoutTrailingZeros(digits.substr(1));
    text += digits.substr(0, 1) + (rest.empty() ? "" : "." + rest);
    text += "E" + threeDigitExponent(exponent);
  }
  return text;
}

}  // namespace tabulon
