// The plain numeric value of a text, decimal or in another base, and the rounding of a value to a
// 16-bit whole number.
#include "cells/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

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

// The text after "&": an optional base letter, then digits of that base. The digits are written
// out again as hexadecimal digits of the same value, so that one correctly rounded conversion
// gives the single value however many digits there are.
NumericReading readBased(std::string_view text) {
  int bitsPerDigit = 3;
  if (!text.empty()) {
    char letter = text.front();
    if (letter == 'H' || letter == 'h') bitsPerDigit = 4;
    if (letter == 'B' || letter == 'b') bitsPerDigit = 1;
    if (bitsPerDigit != 3 || letter == 'O' || letter == 'o' || letter == 'Q' || letter == 'q') {
      text.remove_prefix(1);
    }
  }
  std::vector<bool> bits;  // most significant first
  NumericReading reading;
  for (char ch : text) {
    int digit = digitValue(ch, 1 << bitsPerDigit);
    if (digit < 0) break;
    reading.readDigits = true;
    for (int bit = bitsPerDigit - 1; bit >= 0; --bit) bits.push_back((digit >> bit & 1) != 0);
  }
  bits.insert(bits.begin(), (4 - bits.size() % 4) % 4, false);
  std::string hex;
  for (size_t i = 0; i < bits.size(); i += 4) {
    int nibble = bits[i] * 8 + bits[i + 1] * 4 + bits[i + 2] * 2 + bits[i + 3];
    if (!hex.empty() || nibble != 0) hex += "0123456789abcdef"[nibble];
  }
  if (hex.empty()) return reading;
  auto [end, error] =
      std::from_chars(hex.data(), hex.data() + hex.size(), reading.value, std::chars_format::hex);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    reading.value = std::numeric_limits<float>::infinity();
  }
  return reading;
}

std::string_view takeDigits(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  return text.substr(start, pos - start);
}

// The exponent's digits as a number, held far beyond any single's range so that it never
// overflows however many digits were typed.
long long exponentValue(std::string_view digits) {
  constexpr long long LIMIT = 1'000'000'000;
  long long value = 0;
  for (char ch : digits) value = std::min(value * 10 + (ch - '0'), LIMIT);
  return value;
}

// Decimal orders beyond these give infinity or zero whatever the digits: the largest single is
// below 1e39 and the smallest above 1e-46.
constexpr long long HIGHEST_ORDER = 40;
constexpr long long LOWEST_ORDER = -47;

}  // namespace

NumericReading readNumeric(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n')) ++pos;
  if (pos < text.size() && text[pos] == '&') return readBased(text.substr(pos + 1));

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  const size_t numberStart = pos;
  std::string_view wholeDigits = takeDigits(text, pos);
  std::string_view fractionDigits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    fractionDigits = takeDigits(text, pos);
  }
  if (wholeDigits.empty() && fractionDigits.empty()) return {};

  long long exponent = 0;
  size_t exponentLetter = std::string_view::npos;
  size_t numberEnd = pos;
  if (pos < text.size() && std::string_view("EeDd").find(text[pos]) != std::string_view::npos) {
    size_t look = pos + 1;
    bool exponentNegative = false;
    if (look < text.size() && (text[look] == '+' || text[look] == '-')) {
      exponentNegative = text[look++] == '-';
    }
    std::string_view exponentDigits = takeDigits(text, look);
    if (!exponentDigits.empty()) {
      exponent = exponentValue(exponentDigits) * (exponentNegative ? -1 : 1);
      exponentLetter = pos;
      numberEnd = look;
    }
  }

  // The order k of the number written as 0.d1d2... × 10^k with a first digit d1 that is not 0.
  size_t firstSignificant = wholeDigits.find_first_not_of('0');
  if (firstSignificant == std::string_view::npos) {
    size_t inFraction = fractionDigits.find_first_not_of('0');
    firstSignificant = inFraction == std::string_view::npos ? std::string_view::npos
                                                            : wholeDigits.size() + inFraction;
  }
  float magnitude = 0.0f;
  if (firstSignificant != std::string_view::npos) {
    long long order = static_cast<long long>(wholeDigits.size()) -
                      static_cast<long long>(firstSignificant) + exponent;
    if (order > HIGHEST_ORDER) {
      magnitude = std::numeric_limits<float>::infinity();
    } else if (order >= LOWEST_ORDER) {
      // The number's own text is what the conversion reads, but for an exponent letter D.
      std::string_view number = text.substr(numberStart, numberEnd - numberStart);
      std::string withE;
      if (exponentLetter != std::string_view::npos && (text[exponentLetter] | 32) == 'd') {
        withE = std::string(number);
        withE[exponentLetter - numberStart] = 'e';
        number = withE;
      }
      auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), magnitude);
      (void)end;
      // Out of range here means the nearest single is infinite or zero: the order tells which.
      if (error == std::errc::result_out_of_range) {
        magnitude = order > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
      }
    }
  }
  return {negative ? -magnitude : magnitude, true};
}

float numericValue(std::string_view text) {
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
