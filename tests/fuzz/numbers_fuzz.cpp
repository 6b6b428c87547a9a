// Fuzz target for numbers: parseNumber on arbitrary texts, and the cell texts of every format
// code for the value read and for the input's first bytes taken as a bit pattern. Each text must
// keep the field rules of its code and read back to the same single value where it keeps all
// the digits.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cells/formats.h"
#include "cells/numbers.h"
#include "core/faults.h"
#include "core/platform.h"
#include "core/sheet.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

std::string shown(std::string_view text) {
  std::string out;
  for (unsigned char ch : text) {
    if (ch >= 32 && ch < 127) {
      out += static_cast<char>(ch);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
      out += escaped;
    }
  }
  return out;
}

[[noreturn]] void fail(const std::string& what, float value, std::string_view text) {
  std::fprintf(stderr, "numbers: %s: value %a (%.9g), text \"%s\"\n", what.c_str(),
               static_cast<double>(value), static_cast<double>(value), shown(text).c_str());
  std::abort();
}

bool isDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// The prefix of a text that the numeric value reads, written for strtof: blanks skipped, sign,
// digits, point, digits, and an exponent only when it has digits (D written as e).
std::string decimalPrefix(std::string_view text) {
  size_t pos = text.find_first_not_of(" \t\n");
  if (pos == std::string_view::npos) return "0";
  std::string prefix;
  if (text[pos] == '+' || text[pos] == '-') prefix += text[pos++];
  bool digits = false;
  while (pos < text.size() && isDigit(text[pos])) prefix += text[pos++], digits = true;
  if (pos < text.size() && text[pos] == '.') {
    prefix += text[pos++];
    while (pos < text.size() && isDigit(text[pos])) prefix += text[pos++], digits = true;
  }
  if (!digits) return "0";
  if (pos < text.size() && std::string_view("EeDd").find(text[pos]) != std::string_view::npos) {
    size_t look = pos + 1;
    std::string exponent = "e";
    if (look < text.size() && (text[look] == '+' || text[look] == '-')) exponent += text[look++];
    bool exponentDigits = false;
    while (look < text.size() && isDigit(text[look]))
      exponent += text[look++], exponentDigits = true;
    if (exponentDigits) prefix += exponent;
  }
  return prefix;
}

// The number a text reads as, checked against the C library's correctly rounded conversion
// where the text is a plain decimal.
void checkNumericValue(std::string_view text) {
  size_t first = text.find_first_not_of(" \t\n");
  if (first != std::string_view::npos && text[first] == '&') return;
  float read = numericValue(text);
  std::string prefix = decimalPrefix(text);
  float expected = std::strtof(prefix.c_str(), nullptr);
  if (std::bit_cast<uint32_t>(read) != std::bit_cast<uint32_t>(expected)) {
    fail("numericValue differs from strtof of \"" + prefix + "\"", read, text);
  }
}

// parseNumber gives a finite single or faults 6 or 11.
bool parsed(std::string_view text, float& value) {
  try {
    value = parseNumber(text);
  } catch (const ArithmeticFault& fault) {
    if (fault.faultCode != faultCodes::OVERFLOW &&
        fault.faultCode != faultCodes::DIVISION_BY_ZERO) {
      fail("parseNumber raised fault " + std::to_string(fault.faultCode), 0.0f, text);
    }
    return false;
  }
  if (!std::isfinite(value)) fail("parseNumber gave a value that is not finite", value, text);
  return true;
}

// The digits after the point in the exact decimal of a number text (an exponent form counted as
// written out plainly).
int fractionDigitCount(const std::string& text) {
  size_t mark = text.find('E');
  std::string mantissa = text.substr(0, mark);
  size_t point = mantissa.find('.');
  int count = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  if (mark != std::string::npos) count -= std::atoi(text.c_str() + mark + 1);
  return count < 0 ? 0 : count;
}

// numberText: a blank or minus, then at most 16 significant digits plainly or as d.dddE±xxx;
// read back it gives the same single.
void checkNumberText(float x) {
  const std::string text = numberText(x);
  if (text.size() < 2 || (text[0] != ' ' && text[0] != '-')) fail("numberText sign", x, text);
  if ((text[0] == '-') != (x < 0)) fail("numberText sign", x, text);
  int significant = 0;
  bool started = false;
  for (char ch : text.substr(
           1, text.find('E') == std::string::npos ? std::string::npos : text.find('E') - 1)) {
    if (isDigit(ch)) {
      started = started || ch != '0';
      significant += started ? 1 : 0;
    } else if (ch != '.') {
      fail("numberText character", x, text);
    }
  }
  if (significant > 16) fail("numberText has more than 16 significant digits", x, text);
  size_t mark = text.find('E');
  if (mark != std::string::npos) {
    std::string exponent = text.substr(mark + 1);
    if (exponent.size() != 4 || (exponent[0] != '+' && exponent[0] != '-') ||
        !isDigit(exponent[1]) || !isDigit(exponent[2]) || !isDigit(exponent[3])) {
      fail("numberText exponent", x, text);
    }
  }
  float back = 0.0f;
  if (!parsed(text, back) || back != x) fail("numberText does not read back", x, text);
}

// A fixed field of `positions` integer places and `decimals` decimals.
void checkField(float x, char code, int positions, int decimals, const std::string& text) {
  const std::string full = numberText(x);
  const double magnitude = std::fabs(static_cast<double>(x));
  const bool tiny = magnitude < 1e-36;
  // The overflow text is the number text after a "%"; for a short number it is shorter than the
  // field ("%0 " for 0 in seven decimals).
  if (text[0] == '%') {
    std::string overflow = "%" + (full[0] == ' ' ? full.substr(1) : full) + " ";
    if (text != overflow) fail(std::string("overflow text of code ") + code, x, text);
    // Numbers well inside the field never overflow.
    bool fits = positions == 0 ? x >= 1e-36f && x < 0.09f
                               : magnitude < 0.9 * std::pow(10.0, positions - 1) &&
                                     (x >= 0 || positions >= 2 || tiny);
    if (fits) fail(std::string("needless overflow in code ") + code, x, text);
    return;
  }
  if (text.size() != static_cast<size_t>(FIELD_WIDTH)) fail("field width", x, text);
  size_t pos = text.find_first_not_of(' ');
  if (pos == std::string::npos) fail("empty field", x, text);
  if (text[pos] == '-') ++pos;
  int whole = 0;
  while (pos < text.size() && isDigit(text[pos])) ++pos, ++whole;
  if (whole > positions) fail(std::string("too many integer digits in code ") + code, x, text);
  if (decimals == 0) {
    if (pos != text.size() || whole == 0) fail(std::string("field of code ") + code, x, text);
  } else {
    if (pos >= text.size() || text[pos] != '.')
      fail(std::string("no point in code ") + code, x, text);
    if (text.size() - pos - 1 != static_cast<size_t>(decimals)) fail("decimals", x, text);
    for (++pos; pos < text.size(); ++pos) {
      if (!isDigit(text[pos])) fail("decimal digit", x, text);
    }
  }
  // The field is the number rounded to its decimals; with no digit dropped it reads back exactly.
  float back = numericValue(text);
  double unit = 0.5 * std::pow(10.0, -decimals);
  double error = std::fabs(static_cast<double>(back) - static_cast<double>(x));
  if (!tiny && error > unit * (1 + 1e-6) + magnitude * 1e-7)
    fail("field far from its value", x, text);
  if (!tiny && fractionDigitCount(full) <= decimals && back != x) {
    fail(std::string("field keeps all digits but reads back otherwise in code ") + code, x, text);
  }
}

// The value a fraction text stands for: [-][whole][ n/d] or [-]whole and four blanks.
double fractionValue(const std::string& text, int& denominator) {
  std::string body = text.substr(text.find_first_not_of(' '));
  bool negative = body[0] == '-';
  if (negative) body.erase(0, 1);
  denominator = 1;
  double value = 0;
  size_t blank = body.find(' ');
  size_t slash = body.find('/');
  // A fraction below 1 has no whole part: its numerator comes first.
  if (blank != std::string::npos || slash == std::string::npos) {
    value = std::atof(body.substr(0, blank).c_str());
  }
  if (slash != std::string::npos) {
    int numerator = std::atoi(body.c_str() + (blank == std::string::npos ? 0 : blank + 1));
    denominator = std::atoi(body.c_str() + slash + 1);
    if (numerator <= 0 || numerator >= denominator || numerator % 2 == 0) denominator = -1;
    value += static_cast<double>(numerator) / denominator;
  } else if (body.size() < 4 || body.substr(body.size() - 4) != "    ") {
    denominator = -1;
  }
  return negative ? -value : value;
}

void checkFraction(float x, char code, int start, const std::string& text) {
  int denominator = 0;
  double value = fractionValue(text, denominator);
  if (denominator <= 0 || (denominator & (denominator - 1)) != 0 || denominator > start) {
    fail(std::string("fraction form in code ") + code, x, text);
  }
  if (text.size() < static_cast<size_t>(FIELD_WIDTH)) fail("fraction width", x, text);
  if (text.size() > static_cast<size_t>(FIELD_WIDTH) && denominator > 8) {
    fail("a fraction too long for the field keeps a denominator above 8", x, text);
  }
  int finest = std::min(start, 8);
  double magnitude = std::fabs(static_cast<double>(x));
  if (std::fabs(std::fabs(value) - magnitude) > 0.5 / finest + 1e-9)
    fail("fraction far from its value", x, text);
  double part = magnitude - std::floor(magnitude);
  if (part * finest == std::floor(part * finest) && std::fabs(value) != magnitude) {
    fail(std::string("exact fraction reads back otherwise in code ") + code, x, text);
  }
}

// The text of cell B01 holding x in the code, with `left` in A01; nullopt-like false on a fault,
// which must be one the code may raise.
bool cellText(float x, float left, char code, std::string& text) {
  cellAt(1, 1) = Cell{left, "", GENERAL_FORMAT};
  cellAt(2, 1) = Cell{x, "", code};
  for (int column = 3; column <= GRID_COLS; ++column) cellAt(column, 1) = Cell{};
  try {
    text = cellNumberText(2, 1);
  } catch (const RunFault& fault) {
    char effective = code == GENERAL_FORMAT ? globalFormat.character() : code;
    bool bar = effective == 'B';
    bool fraction = !bar && effective != 'D' && effective != '@' && effective != 'I' &&
                    !(effective >= '0' && effective <= '7') && effective != LABEL_FORMAT;
    bool allowed = (bar && (fault.faultCode == faultCodes::OVERFLOW ||
                            fault.faultCode == faultCodes::ILLEGAL_FUNCTION_CALL)) ||
                   (fraction && fault.faultCode == faultCodes::OVERFLOW &&
                    std::floor(std::fabs(x)) > FRACTION_LIMIT);
    if (!allowed)
      fail(std::string("fault ") + std::to_string(fault.faultCode) + " in code " + code, x, "");
    return false;
  }
  return true;
}

void checkBar(float x, float left, const std::string& text) {
  auto length = roundToInt16(x * left);
  if (!length || *length < 0) fail("a bar of impossible length was drawn", x, text);
  std::string bar(static_cast<size_t>(*length / 2), static_cast<char>(BAR_TWO_UNITS));
  if (*length % 2 != 0) bar += static_cast<char>(BAR_ONE_UNIT);
  std::string drawn = text;
  for (int column = 3; column <= winLeft + visCols; ++column) {
    const Cell& next = sheet[static_cast<size_t>(column)][1];
    if (next.isBlank()) break;
    if (!next.isLabel() || next.text.size() != static_cast<size_t>(LABEL_PIECE))
      fail("bar piece", x, next.text);
    drawn += next.text;
  }
  size_t end = drawn.find_last_not_of(' ');
  drawn.erase(end == std::string::npos ? 0 : end + 1);
  size_t visible = static_cast<size_t>(LABEL_PIECE) * static_cast<size_t>(winLeft + visCols - 1);
  if (text.size() != static_cast<size_t>(LABEL_PIECE) || drawn != bar.substr(0, visible)) {
    fail("bar text", x, text);
  }
}

constexpr std::string_view CODES = "I01234567HFQESTZ@DBG!\x01\x80\xFF";

void checkCodes(float x, float left) {
  checkNumberText(x);
  for (char code : CODES) {
    if (code == LABEL_FORMAT) continue;
    std::string text;
    if (!cellText(x, left, code, text)) continue;
    if (code == 'I') {
      checkField(x, code, 8, 0, text);
    } else if (code >= '0' && code <= '7') {
      checkField(x, code, code == '0' ? 7 : 7 - (code - '0'), code - '0', text);
    } else if (code == '@' || code == 'D') {
      ClockReading now = platform().clock();
      char expected[16];
      if (code == '@') {
        std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", now.hour, now.minute,
                      now.second);
      } else {
        std::snprintf(expected, sizeof expected, "%02d-%02d-%02d", now.month, now.day,
                      now.year % 100);
      }
      if (text != expected) fail("stamp", x, text);
    } else if (code == 'B') {
      checkBar(x, left, text);
    } else if (code == GENERAL_FORMAT) {
      // A general cell shows what the global code shows; the label code gives the number text.
      std::string same;
      if (globalFormat == LABEL_FORMAT) {
        std::string label = numberText(x).substr(0, FIELD_WIDTH);
        same = std::string(FIELD_WIDTH - label.size(), ' ') + label;
      } else if (globalFormat == GENERAL_FORMAT ||
                 !cellText(x, left, globalFormat.character(), same)) {
        continue;
      }
      if (text != same) fail("general code differs from the global code", x, text);
    } else {
      checkFraction(x, code, startingDenominator(code), text);
    }
  }
}

float floatAt(const uint8_t* bytes) {
  uint32_t bits = 0;
  std::memcpy(&bits, bytes, sizeof bits);
  return std::bit_cast<float>(bits);
}

}  // namespace
}  // namespace tabulon

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabulon;
  static FakePlatform fake;
  static const bool ready = [] {
    setPlatform(fake);
    resetSheetState();
    return true;
  }();
  (void)ready;
  globalFormat = '2';
  std::string_view text(reinterpret_cast<const char*>(data), size);

  checkNumericValue(text);
  float value = 0.0f;
  if (parsed(text, value)) checkCodes(value, 1.0f);

  // The first bytes as bit patterns: the value, its left neighbour for the bar, the global code.
  if (size >= 4) {
    float bits = floatAt(data);
    float left = size >= 8 ? floatAt(data + 4) : 1.0f;
    if (size >= 9) globalFormat = static_cast<char>(data[8]);
    if (std::isfinite(bits) && std::isfinite(left)) checkCodes(bits, left);
  }
  return 0;
}
