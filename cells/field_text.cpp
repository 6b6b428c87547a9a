// fieldText: a number in a fixed field of 8 characters, rounded half up on the exact decimal
// digits of its number text, or the overflow text when it does not fit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cells/formats.h"

namespace tabulon {

namespace {

// Below this magnitude a value shows as an unsigned zero.
constexpr double SMALLEST_SHOWN = 1e-36;
// Whole values below this have their own digits as number text, with no fraction.
constexpr double WHOLE_LIMIT = 1e16;

struct DecimalDigits {
  std::string whole;     // no digits for a magnitude below 1
  std::string fraction;  // as many as the number text has
};

// The digits of a number text (without its sign), with an exponent form written out plainly.
DecimalDigits plainDigits(const std::string& unsignedText) {
  size_t exponentMark = unsignedText.find('E');
  std::string mantissa = unsignedText.substr(0, exponentMark);
  size_t point = mantissa.find('.');
  DecimalDigits digits{mantissa.substr(0, point),
                       point == std::string::npos ? "" : mantissa.substr(point + 1)};
  if (exponentMark == std::string::npos) return digits;

  // d.ddd E±xxx: move the point by the exponent.
  int exponent = std::atoi(unsignedText.c_str() + exponentMark + 1);
  std::string all = digits.whole + digits.fraction;
  int wholeCount = static_cast<int>(digits.whole.size()) + exponent;
  if (wholeCount <= 0) {
    return {"", std::string(static_cast<size_t>(-wholeCount), '0') + all};
  }
  if (static_cast<size_t>(wholeCount) >= all.size()) {
    return {all + std::string(static_cast<size_t>(wholeCount) - all.size(), '0'), ""};
  }
  return {all.substr(0, static_cast<size_t>(wholeCount)),
          all.substr(static_cast<size_t>(wholeCount))};
}

// Rounds half up to `decimals` fraction digits, carrying into the whole digits.
void roundToDecimals(DecimalDigits& digits, size_t decimals) {
  if (digits.fraction.size() <= decimals) {
    digits.fraction.append(decimals - digits.fraction.size(), '0');
    return;
  }
  bool roundUp = digits.fraction[decimals] >= '5';
  digits.fraction.erase(decimals);
  if (!roundUp) return;
  std::string all = digits.whole + digits.fraction;
  size_t wholeCount = digits.whole.size();
  size_t place = all.size();
  bool carry = true;
  while (carry && place > 0) {
    --place;
    carry = all[place] == '9';
    all[place] = carry ? '0' : static_cast<char>(all[place] + 1);
  }
  if (carry) {
    all.insert(0, "1");
    ++wholeCount;
  }
  digits.whole = all.substr(0, wholeCount);
  digits.fraction = all.substr(wholeCount);
}

std::string overflowText(const std::string& text) {
  return "%" + (text.front() == ' ' ? text.substr(1) : text) + " ";
}

// The field of a whole value below WHOLE_LIMIT, built straight from its digits: its whole part
// is those digits and its decimals are zeros. False when it does not fit, for the general path
// to word the overflow. Short loops rather than library calls: a field has only 8 characters.
bool wholeField(float x, int positions, int decimals, char* field) {
  auto whole = static_cast<uint64_t>(std::fabs(static_cast<double>(x)));
  char digits[20];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  const int wholeCount = static_cast<int>(digits + sizeof digits - first);
  const bool negative = x < 0;
  const int length = (negative ? 1 : 0) + wholeCount + (decimals != 0 ? decimals + 1 : 0);
  if (wholeCount > positions || length > FIELD_WIDTH) return false;
  std::memset(field, ' ', FIELD_WIDTH);
  char* at = field + FIELD_WIDTH;
  for (int place = 0; place < decimals; ++place) *--at = '0';
  if (decimals != 0) *--at = '.';
  for (int place = wholeCount - 1; place >= 0; --place) *--at = first[place];
  if (negative) *--at = '-';
  return true;
}

// The field of a value whose number text has no exponent, worked on that text's digits in one
// buffer as the general path works on strings. False when the value needs the general path: a
// magnitude shown as zero, an exponent, or a field that overflows.
bool plainField(float x, int positions, int decimals, char* field) {
  constexpr int MOST_DECIMALS = FIELD_WIDTH;
  if (decimals > MOST_DECIMALS || std::fabs(static_cast<double>(x)) < SMALLEST_SHOWN) return false;
  char text[NUMBER_TEXT_MAX];
  const size_t length = writeNumberText(x, text);
  const char* digits = text + 1;  // after the sign
  const size_t count = length - 1;
  if (std::memchr(digits, 'E', count) != nullptr) return false;
  const auto* point = static_cast<const char*>(std::memchr(digits, '.', count));
  size_t wholeCount = point != nullptr ? static_cast<size_t>(point - digits) : count;
  const char* fraction = point != nullptr ? point + 1 : digits + count;
  const size_t fractionCount = point != nullptr ? count - wholeCount - 1 : 0;
  const auto wanted = static_cast<size_t>(decimals);

  // The whole digits and the decimals kept, with room in front for a carried 1.
  char all[1 + NUMBER_TEXT_MAX + MOST_DECIMALS];
  char* first = all + 1;
  std::memcpy(first, digits, wholeCount);
  const size_t kept = std::min(fractionCount, wanted);
  std::memcpy(first + wholeCount, fraction, kept);
  std::memset(first + wholeCount + kept, '0', wanted - kept);
  if (fractionCount > wanted && fraction[wanted] >= '5') {
    size_t place = wholeCount + wanted;
    bool carry = true;
    while (carry && place > 0) {
      --place;
      carry = first[place] == '9';
      first[place] = carry ? '0' : static_cast<char>(first[place] + 1);
    }
    if (carry) {
      *--first = '1';
      ++wholeCount;
    }
  }
  if (wholeCount > static_cast<size_t>(positions)) return false;

  char shown[1 + NUMBER_TEXT_MAX + MOST_DECIMALS + 2];
  size_t size = 0;
  if (x < 0) shown[size++] = '-';
  if (wholeCount == 0 && positions != 0) shown[size++] = '0';
  std::memcpy(shown + size, first, wholeCount);
  size += wholeCount;
  if (decimals != 0) {
    shown[size++] = '.';
    std::memcpy(shown + size, first + wholeCount, wanted);
    size += wanted;
  }
  if (size > static_cast<size_t>(FIELD_WIDTH)) return false;
  std::memset(field, ' ', FIELD_WIDTH - size);
  std::memcpy(field + FIELD_WIDTH - size, shown, size);
  return true;
}

}  // namespace

std::string fieldText(float x, int positions, int decimals) {
  decimals = std::max(decimals, 0);
  double magnitude = std::fabs(static_cast<double>(x));
  if (magnitude < WHOLE_LIMIT && std::trunc(magnitude) == magnitude) {
    char field[FIELD_WIDTH];
    if (wholeField(x, positions, decimals, field)) return std::string(field, FIELD_WIDTH);
  }
  if (char field[FIELD_WIDTH]; plainField(x, positions, decimals, field)) {
    return std::string(field, FIELD_WIDTH);
  }
  std::string text = numberText(x);
  bool negative = x < 0;
  DecimalDigits digits;
  if (std::fabs(static_cast<double>(x)) < SMALLEST_SHOWN) {
    digits.whole = "0";
    negative = false;
  } else {
    digits = plainDigits(text.substr(1));
  }
  roundToDecimals(digits, static_cast<size_t>(decimals));
  if (static_cast<int>(digits.whole.size()) > positions) return overflowText(text);

  std::string field = digits.whole;
  if (field.empty() && positions != 0) field = "0";
  if (decimals != 0) field += "." + digits.fraction;
  if (negative) field.insert(0, "-");
  if (field.size() > static_cast<size_t>(FIELD_WIDTH)) return overflowText(text);
  return std::string(static_cast<size_t>(FIELD_WIDTH) - field.size(), ' ') + field;
}

}  // namespace tabulon
