// numberText: the full text of a number, from the correctly rounded 16-digit decimal form of the
// exact single-precision value, written into a buffer without heap strings.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "cells/formats.h"

namespace tabulon {

namespace {

constexpr int SIGNIFICANT_DIGITS = 16;
// Whole values below this have at most 16 digits, all of them exact.
constexpr double WHOLE_LIMIT = 1e16;

// The count of `digits` left once trailing zeros are dropped.
size_t withoutTrailingZeros(const char* digits, size_t count) {
  while (count > 0 && digits[count - 1] == '0') --count;
  return count;
}

}  // namespace

size_t writeNumberText(float x, char* out) {
  char* at = out;
  *at++ = x < 0 ? '-' : ' ';
  if (x == 0.0f) {
    out[0] = ' ';
    *at++ = '0';
    return static_cast<size_t>(at - out);
  }
  double magnitude = std::fabs(static_cast<double>(x));

  // A whole value's 16 significant digits are its own digits with zeros after the point.
  if (magnitude < WHOLE_LIMIT && std::trunc(magnitude) == magnitude) {
    at = std::to_chars(at, out + NUMBER_TEXT_MAX, static_cast<uint64_t>(magnitude)).ptr;
    return static_cast<size_t>(at - out);
  }

  // d.ddddddddddddddde+XX: the magnitude rounded to 16 significant digits.
  char scientific[32];
  char* end = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                            std::chars_format::scientific, SIGNIFICANT_DIGITS - 1)
                  .ptr;
  const char* exponentMark =
      static_cast<const char*>(std::memchr(scientific, 'e', static_cast<size_t>(end - scientific)));
  if (exponentMark == nullptr) {
    // "inf" or "nan" (never held by a cell): its first letter, a point and the letters after
    // the second, as the digits of a number with exponent 0.
    *at++ = scientific[0];
    *at++ = '.';
    for (const char* letter = scientific + 2; letter < end; ++letter) *at++ = *letter;
    return static_cast<size_t>(at - out);
  }
  char digits[SIGNIFICANT_DIGITS];
  digits[0] = scientific[0];
  std::memcpy(digits + 1, scientific + 2, SIGNIFICANT_DIGITS - 1);
  int exponent = 0;
  const char* exponentDigits = exponentMark + 1;
  bool negativeExponent = *exponentDigits == '-';
  if (*exponentDigits == '-' || *exponentDigits == '+') ++exponentDigits;
  std::from_chars(exponentDigits, end, exponent);
  if (negativeExponent) exponent = -exponent;

  if (exponent >= -1 && exponent < SIGNIFICANT_DIGITS) {
    size_t wholeCount = static_cast<size_t>(exponent + 1);
    std::memcpy(at, digits, wholeCount);
    at += wholeCount;
    size_t fractionCount =
        withoutTrailingZeros(digits + wholeCount, SIGNIFICANT_DIGITS - wholeCount);
    if (fractionCount > 0) {
      *at++ = '.';
      std::memcpy(at, digits + wholeCount, fractionCount);
      at += fractionCount;
    }
  } else {
    *at++ = digits[0];
    size_t restCount = withoutTrailingZeros(digits + 1, SIGNIFICANT_DIGITS - 1);
    if (restCount > 0) {
      *at++ = '.';
      std::memcpy(at, digits + 1, restCount);
      at += restCount;
    }
    // E±xxx: at least three exponent digits.
    *at++ = 'E';
    *at++ = exponent < 0 ? '-' : '+';
    int size = exponent < 0 ? -exponent : exponent;
    *at++ = static_cast<char>('0' + size / 100 % 10);
    *at++ = static_cast<char>('0' + size / 10 % 10);
    *at++ = static_cast<char>('0' + size % 10);
  }
  return static_cast<size_t>(at - out);
}

std::string numberText(float x) {
  char text[NUMBER_TEXT_MAX];
  return std::string(text, writeNumberText(x, text));
}

}  // namespace tabulon
