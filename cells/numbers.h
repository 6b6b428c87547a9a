// Reading numbers from text: the plain numeric value of a text, and parseNumber with fractions
// and mixed numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabulon {

// The numeric value of a text as the classic VAL reads it: leading blanks, tabs and line feeds
// skipped; an optional sign, digits with an optional point, an optional exponent (E or D);
// reading stops at the first character that does not fit; no digits give 0. A text starting with
// & is a whole number in base 16 (&H), 2 (&B) or 8 (&O, &Q, bare &). The text is converted
// straight to the nearest single (ties to even), so there is one rounding only. Never faults: a
// value too large for a single is infinite, and each caller applies its own range rule.
float numericValue(std::string_view text);

// The numeric value together with whether any digit was read at all.
struct NumericReading {
  float value = 0.0f;
  bool readDigits = false;
};
NumericReading readNumeric(std::string_view text);

// A typed number with optional fraction notation (3/4, 1 1/2, 1.1/2). Faults 11 on a zero
// denominator and 6 when too large.
float parseNumber(std::string_view text);

// The nearest whole number (ties to even) when it fits 16 bits, otherwise nullopt.
std::optional<int16_t> roundToInt16(double value);

}  // namespace tabulon
