// The plain numeric value of a text, decimal or in another base, and the rounding of a value to a
// 16-bit whole number.
#include "cells/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tabulon {

namespace {

bool isDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The value of a digit in the base, or -1 when it is not one.
int digitValue(char ch, int base) {
  int value = -1;
  if (isDigit(ch)) value = ch - '0';
  if (ch >= 'A' && ch <= 'F') value = ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') value = ch - 'a' + 10;
  return value < base ? value : -1;
}

// The text after "&": an optional base letter, then digits of that base.
NumericReading readBased(std::string_view text) {
  int base = 8;
  if (!text.empty()) {
    char letter = text.front();
    if (letter == 'H' || letter == 'h') base = 16;
    if (letter == 'B' || letter == 'b') base = 2;
    if (base != 8 || letter == 'O' || letter == 'o' || letter == 'Q' || letter == 'q') {
      text.remove_prefix(1);
    }
  }
  NumericReading reading;
  for (char ch : text) {
    int digit = digitValue(ch, base);
    if (digit < 0) break;
    reading.value = reading.value * base + digit;
    reading.readDigits = true;
  }
  return reading;
}

std::string_view takeDigits(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// from_chars leaves the value alone when it is out of range; then the decimal order of the
// number tells an overflow from an underflow.
double outOfRangeValue(std::string_view wholeDigits, std::string_view fractionDigits,
                       long exponent) {
  size_t firstWhole = wholeDigits.find_first_not_of('0');
  long order = 0;
  if (firstWhole != std::string_view::npos) {
    order = static_cast<long>(wholeDigits.size() - firstWhole);
  } else {
    size_t firstFraction = fractionDigits.find_first_not_of('0');
    order = -static_cast<long>(firstFraction == std::string_view::npos ? 0 : firstFraction);
  }
  return order + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

NumericReading readNumeric(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) ++pos;
  if (pos < text.size() && text[pos] == '&') return readBased(text.substr(pos + 1));

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  std::string_view wholeDigits = takeDigits(text, pos);
  std::string_view fractionDigits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    fractionDigits = takeDigits(text, pos);
  }
  if (wholeDigits.empty() && fractionDigits.empty()) return {};

  std::string exponentText;
  long exponent = 0;
  if (pos < text.size() && std::string_view("EeDd").find(text[pos]) != std::string_view::npos) {
    size_t look = pos + 1;
    bool exponentNegative = false;
    if (look < text.size() && (text[look] == '+' || text[look] == '-')) {
      exponentNegative = text[look++] == '-';
    }
    std::string_view exponentDigits = takeDigits(text, look);
    if (!exponentDigits.empty()) {
      size_t significant = exponentDigits.find_first_not_of('0');
      exponentDigits =
          significant == std::string_view::npos ? "0" : exponentDigits.substr(significant);
      // Far beyond any double; keeps the exponent within a long.
      if (exponentDigits.size() > 6) exponentDigits = "999999";
      exponentText = std::string(exponentNegative ? "e-" : "e") + std::string(exponentDigits);
      exponent = std::stol(std::string(exponentDigits)) * (exponentNegative ? -1 : 1);
    }
  }

  std::string number = std::string(wholeDigits.empty() ? "0" : wholeDigits);
  if (!fractionDigits.empty()) number += "." + std::string(fractionDigits);
  number += exponentText;
  double magnitude = 0.0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    magnitude = outOfRangeValue(wholeDigits, fractionDigits, exponent);
  }
  return {negative ? -magnitude : magnitude, true};
}

double numericValue(std::string_view text) {
  return readNumeric(text).value;
}

std::optional<int16_t> roundToInt16(double value) {
  if (!(value > -32769.0 && value < 32768.0)) return std::nullopt;
  double below = std::floor(value);
  double rest = value - below;
  double nearest = below;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) nearest = below + 1.0;
  if (nearest < -32768.0 || nearest > 32767.0) return std::nullopt;
  return static_cast<int16_t>(nearest);
}

}  // namespace tabulon
