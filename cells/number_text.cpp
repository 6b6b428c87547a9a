// numberText: the full text of a number, from the correctly rounded 16-digit decimal form of the
// exact single-precision value, written into a buffer without heap strings.
#include <array>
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

// The 16 significant digits of a magnitude in [SHORT_RANGE_LOW, 2^24), worked out exactly in
// 128-bit integers: the single is m * 2^-s, so m * 10^k / 2^s rounded half to even is the
// magnitude times 10^k rounded as to_chars rounds it. Its decimal exponent is returned through
// `exponent`; false for a magnitude outside that range, left to to_chars.
using Wide = unsigned __int128;
constexpr double SHORT_RANGE_LOW = 1e-10;
constexpr int MOST_SCALE = 27;                               // 2^24 * 10^27 stays below 2^128
constexpr uint64_t LEAST_SIXTEEN_DIGITS = 1000000000000000;  // 10^15
constexpr std::array<Wide, MOST_SCALE + 1> POWERS_OF_TEN = [] {
  std::array<Wide, MOST_SCALE + 1> powers{};
  powers[0] = 1;
  for (int k = 1; k <= MOST_SCALE; ++k) powers[k] = powers[k - 1] * 10;
  return powers;
}();

bool exactSixteenDigits(float magnitude, uint64_t& digits, int& exponent) {
  if (!(magnitude >= SHORT_RANGE_LOW && magnitude < 16777216.0f)) return false;
  uint32_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 23);  // the sign is clear
  const Wide mantissa = (bits & 0x7FFFFF) | 0x800000;
  const int shift = 150 - biased;  // magnitude = mantissa / 2^shift, with shift >= 1 here
  if (shift <= 0) return false;
  // floor(p * log10(2)) for the binary exponent p: the decimal exponent or one below it.
  const int binaryExponent = biased - 127;
  int guess = (binaryExponent * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int scale = 15 - guess;
    if (scale < 0 || scale > MOST_SCALE) return false;
    const Wide product = mantissa * POWERS_OF_TEN[static_cast<size_t>(scale)];
    Wide whole = product >> shift;
    const Wide rest = product & ((Wide{1} << shift) - 1);
    const Wide half = Wide{1} << (shift - 1);
    if (whole < LEAST_SIXTEEN_DIGITS) {
      --guess;  // the guess was one too high
      continue;
    }
    if (whole >= 10 * Wide{LEAST_SIXTEEN_DIGITS}) {
      ++guess;  // one too low
      continue;
    }
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    if (whole == 10 * Wide{LEAST_SIXTEEN_DIGITS}) {  // rounded up to the next power of ten
      whole = LEAST_SIXTEEN_DIGITS;
      ++guess;
    }
    digits = static_cast<uint64_t>(whole);
    exponent = guess;
    return true;
  }
  return false;
}

// `count` decimal digits of `value`, zeros in front, written at `at`.
void writeFixedDigits(uint32_t value, char* at, int count) {
  for (int place = count - 1; place >= 0; --place) {
    at[place] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// The 16 digits of a number from 10^15 to below 10^16, in two halves of 8.
void writeSixteenDigits(uint64_t value, char* at) {
  constexpr uint64_t HALF = 100000000;
  writeFixedDigits(static_cast<uint32_t>(value / HALF), at, 8);
  writeFixedDigits(static_cast<uint32_t>(value % HALF), at + 8, 8);
}

// The count of `digits` left once trailing zeros are dropped.
size_t withoutTrailingZeros(const char* digits, size_t count) {
  while (count > 0 && digits[count - 1] == '0') --count;
  return count;
}

// The 16 digits and the decimal exponent of to_chars's d.ddddddddddddddde+XX form. False for
// "inf" or "nan" (never held by a cell), which is written at `at` as before: its first letter, a
// point and the letters after the second.
bool scientificDigits(double magnitude, char* digits, int& exponent, char*& at) {
  char scientific[32];
  char* end = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                            std::chars_format::scientific, SIGNIFICANT_DIGITS - 1)
                  .ptr;
  const char* exponentMark =
      static_cast<const char*>(std::memchr(scientific, 'e', static_cast<size_t>(end - scientific)));
  if (exponentMark == nullptr) {
    *at++ = scientific[0];
    *at++ = '.';
    for (const char* letter = scientific + 2; letter < end; ++letter) *at++ = *letter;
    return false;
  }
  digits[0] = scientific[0];
  std::memcpy(digits + 1, scientific + 2, SIGNIFICANT_DIGITS - 1);
  const char* exponentDigits = exponentMark + 1;
  bool negativeExponent = *exponentDigits == '-';
  if (*exponentDigits == '-' || *exponentDigits == '+') ++exponentDigits;
  std::from_chars(exponentDigits, end, exponent);
  if (negativeExponent) exponent = -exponent;
  return true;
}

// The 16 digits with the decimal exponent written out: plainly from 10^-1 to below 10^16, else
// as d.ddd E±xxx; trailing zeros of the fraction dropped. The end of the text is returned.
char* placeDigits(const char* digits, int exponent, char* at) {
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
    return at;
  }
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
  return at;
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

  char digits[SIGNIFICANT_DIGITS];
  int exponent = 0;
  uint64_t exact = 0;
  if (exactSixteenDigits(static_cast<float>(magnitude), exact, exponent)) {
    writeSixteenDigits(exact, digits);
  } else if (!scientificDigits(magnitude, digits, exponent, at)) {
    return static_cast<size_t>(at - out);
  }
  return static_cast<size_t>(placeDigits(digits, exponent, at) - out);
}

std::string numberText(float x) {
  char text[NUMBER_TEXT_MAX];
  return std::string(text, writeNumberText(x, text));
}

}  // namespace tabulon
