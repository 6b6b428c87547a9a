// Cell texts: numberText, the fixed fields, fractions, stamps, bars, the "G" code and the writing
// of a cell onto the screen.
#include "cells/formats.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/faults.h"
#include "core/sheet.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

const std::string TWO_UNITS(1, static_cast<char>(BAR_TWO_UNITS));
const std::string ONE_UNIT(1, static_cast<char>(BAR_ONE_UNIT));

std::string repeated(const std::string& text, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += text;
  return result;
}

class CellTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetSheetState();
    setPlatform(fake);
  }
  void TearDown() override { resetSheetState(); }

  std::string textOf(float value, char code, int column = 2, int row = 3) {
    Cell& cell = cellAt(column, row);
    cell.value = value;
    cell.format = code;
    return cellNumberText(column, row);
  }

  FakePlatform fake;
};

struct NumberCase {
  float value;
  const char* text;
};

TEST(NumberText, WritesTheRoundedDigitsOfTheExactSingleValue) {
  const NumberCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {100.0f, " 100"},
      {12.5f, " 12.5"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {1.0f / 3.0f, " .3333333432674408"},
      {0.1f, " .1000000014901161"},
      {1234.56f, " 1234.56005859375"},
      {0.05f, " 5.000000074505806E-002"},
      {1e20f, " 1.000000020040877E+020"},
      {-1e20f, "-1.000000020040877E+020"},
      {123456789.0f, " 123456792"},
      {9999999198822400.0f, " 9999999198822400"},  // the largest float below 10^16
      {1e16f, " 1.000000027256422E+016"},
      {0.099999994f, " 9.999999403953552E-002"},
      {FLT_MAX, " 3.402823466385289E+038"},
      {1.401298464324817e-45f, " 1.401298464324817E-045"},
      {0.0009765625f, " 9.765625E-004"},
      // Exact 17-digit values ending in 5: the tie goes to the even 16th digit.
      {65537.0f / 131072.0f, " .5000076293945312"},
      {65539.0f / 131072.0f, " .5000228881835938"},
      {1e-10f, " 1.000000013351432E-010"},  // either side of the lowest exact-digit magnitude
      {9.99999e-11f, " 9.999989725173464E-011"},
      {8388607.5f, " 8388607.5"},  // the largest magnitude with a fraction
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// numberText as its definition reads, from the C library's correctly rounded conversion: the
// magnitude's 16 significant digits, placed plainly from 10^-1 to below 10^16, else d.ddd E±xxx.
std::string definedNumberText(float x) {
  if (x == 0.0f) return " 0";
  const std::string sign = x < 0 ? "-" : " ";
  const double magnitude = std::fabs(static_cast<double>(x));
  char buffer[64];
  if (magnitude < 1e16 && std::trunc(magnitude) == magnitude) {
    std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
    return sign + buffer;
  }
  std::snprintf(buffer, sizeof buffer, "%.15e", magnitude);
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 15);
  const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
  auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of('0') + 1); };
  if (exponent >= -1 && exponent < 16) {
    const std::string fraction = trimmed(digits.substr(static_cast<size_t>(exponent + 1)));
    return sign + digits.substr(0, static_cast<size_t>(exponent + 1)) +
           (fraction.empty() ? "" : "." + fraction);
  }
  const std::string rest = trimmed(digits.substr(1));
  std::snprintf(buffer, sizeof buffer, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return sign + digits.substr(0, 1) + (rest.empty() ? "" : "." + rest) + buffer;
}

TEST(NumberText, AgreesWithItsDefinitionOverSinglesOfEveryMagnitude) {
  std::mt19937 random(17);
  int mismatches = 0;
  for (int sample = 0; sample < 200000 && mismatches < 5; ++sample) {
    const uint32_t bits = static_cast<uint32_t>(random());
    float x;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    const std::string expected = definedNumberText(x);
    const std::string shown = numberText(x);
    if (shown != expected) {
      ++mismatches;
      ADD_FAILURE() << "bits " << std::hex << bits << ": " << shown << " instead of " << expected;
    }
  }
}

// A fixed field by its rule: the decimal digits of the number text, written out without an
// exponent, rounded half up to `decimals`, right-aligned in 8 characters; the overflow text
// when the whole digits pass `positions` or the field passes 8 characters.
std::string definedField(float x, int positions, int decimals) {
  const std::string text = numberText(x);
  const bool shownAsZero = std::fabs(static_cast<double>(x)) < 1e-36;
  std::string digits = "0";
  int pointAt = 1;  // digits before the point
  if (!shownAsZero) {
    const std::string body = text.substr(1);
    const size_t exponentMark = body.find('E');
    const std::string mantissa = body.substr(0, exponentMark);
    const size_t point = mantissa.find('.');
    digits =
        mantissa.substr(0, point) + (point == std::string::npos ? "" : mantissa.substr(point + 1));
    pointAt = static_cast<int>(point == std::string::npos ? mantissa.size() : point);
    if (exponentMark != std::string::npos) pointAt += std::atoi(body.c_str() + exponentMark + 1);
  }
  if (pointAt < 0) digits.insert(0, static_cast<size_t>(-pointAt), '0'), pointAt = 0;
  const size_t end = static_cast<size_t>(pointAt + decimals);
  if (digits.size() < end) digits.append(end - digits.size(), '0');
  const bool roundUp = digits.size() > end && digits[end] >= '5';
  digits.erase(end);
  for (size_t place = end; roundUp;) {
    if (place == 0) {
      digits.insert(0, "1");
      ++pointAt;
      break;
    }
    --place;
    if (digits[place] != '9') {
      ++digits[place];
      break;
    }
    digits[place] = '0';
  }
  std::string whole = digits.substr(0, static_cast<size_t>(pointAt));
  const std::string overflow = "%" + (text[0] == ' ' ? text.substr(1) : text) + " ";
  if (static_cast<int>(whole.size()) > positions) return overflow;
  if (whole.empty() && positions != 0) whole = "0";
  std::string field = (x < 0 && !shownAsZero ? "-" : "") + whole +
                      (decimals != 0 ? "." + digits.substr(static_cast<size_t>(pointAt)) : "");
  if (field.size() > 8) return overflow;
  return std::string(8 - field.size(), ' ') + field;
}

TEST(FixedField, AgreesWithItsRuleOverSinglesOfEveryMagnitudeAndEveryCode) {
  std::mt19937 random(23);
  int mismatches = 0;
  for (int sample = 0; sample < 20000 && mismatches < 5; ++sample) {
    uint32_t bits = static_cast<uint32_t>(random());
    // Half the samples in the magnitudes a field shows, 2^-8 to 2^24.
    if (sample % 2 == 0) bits = (bits & 0x807FFFFFu) | ((119u + bits % 33u) << 23);
    float x;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    for (int decimals = 0; decimals <= 7; ++decimals) {
      const int positions = decimals == 0 ? 7 : 7 - decimals;
      const std::string expected = definedField(x, positions, decimals);
      const std::string shown = fieldText(x, positions, decimals);
      if (shown != expected) {
        ++mismatches;
        ADD_FAILURE() << "bits " << std::hex << bits << std::dec << " with " << decimals
                      << " decimals: \"" << shown << "\" instead of \"" << expected << "\"";
      }
    }
  }
}

struct CodeCase {
  float value;
  char code;
  const char* text;
};

TEST_F(CellTextTest, FixedFieldsRoundHalfUpAndOverflowWithTheFullText) {
  const CodeCase cases[] = {
      {2.5f, 'I', "       3"},
      {-0.5f, 'I', "      -1"},
      {0.125f, '2', "    0.13"},
      {1234.56f, '2', " 1234.56"},
      {1234.56f, 'I', "    1235"},
      {-0.1f, 'I', "      -0"},
      {-0.1f, '2', "   -0.10"},
      {0.0f, '2', "    0.00"},
      {-5e-37f, '2', "    0.00"},  // below 10^-36: an unsigned zero
      {-2e-36f, '2', "   -0.00"},
      {-123456.0f, '1', "%-123456 "},  // nine characters with its sign and one decimal
      {123456.0f, '1', "123456.0"},
      {0.5f, '7', ".5000000"},
      {0.0f, '7', "%0 "},
      {12345678.0f, 'I', "12345678"},
      {12345678.0f, '0', "%12345678 "},
      {1234567.0f, '0', " 1234567"},
      {2.5f, '0', "       3"},
      {-12345678.0f, 'I', "%-12345678 "},
      {123456789.0f, 'I', "%123456792 "},
      {-0.1f, '7', "%-.1000000014901161 "},
      {0.9999f, '3', "   1.000"},    // the carry adds a whole digit
      {99999.99f, '2', "99999.99"},  // fills the field exactly
      {99999.99f, '1', "100000.0"},  // carried into a sixth whole digit
      {0.05f, '2', "    0.05"},      // exponent form written out first
      {0.0625f, '3', "   0.063"},    // 6.25E-002, the dropped 5 rounds up
      {0.005f, '2', "    0.00"},     // 4.999999888241291E-003
      {-1e-37f, '2', "    0.00"},    // below 10^-36: an unsigned zero
      {1e20f, 'I', "%1.000000020040877E+020 "},
      {3.14159f, '5', " 3.14159"},
      {2.0f / 3.0f, '6', "0.666667"},
      // Whole values, built from their digits: the edges of the field and of the places.
      {99999.0f, '2', "99999.00"},
      {100000.0f, '2', "%100000 "},
      {-9999.0f, '2', "-9999.00"},   // the sign fills the field
      {-99999.0f, '2', "%-99999 "},  // the sign takes it past the field
      {-0.0f, '2', "    0.00"},
      {-1234567.0f, 'I', "-1234567"},
      {12.0f, '5', "12.00000"},
      {123.0f, '5', "%123 "},
      {5.0f, '7', "%5 "},
      {9999999198822400.0f, 'I', "%9999999198822400 "},
      {1e16f, 'I', "%1.000000027256422E+016 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textOf(c.value, c.code), c.text) << c.value << " in " << c.code;
  }
}

TEST_F(CellTextTest, FractionsReduceRoundToEvenAndShortenToEighths) {
  const CodeCase cases[] = {
      {0.0f, 'T', "   0    "},
      {7.0f, 'E', "   7    "},
      {2.5f, 'H', "   2 1/2"},
      {0.5f, 'F', "     1/2"},
      {0.5f, 'Q', "     1/2"},
      {-0.5f, 'H', "   - 1/2"},
      {-2.25f, 'F', "  -2 1/4"},
      {0.3f, 'H', "     1/2"},
      {0.3f, 'T', "    5/16"},
      {0.3f, 'Z', "    5/16"},  // an unknown code reads as thirty-seconds
      {3.14159f, 'T', "  3 5/32"},
      {3.14159f, 'S', "   3 1/8"},
      {0.078125f, 'T', "    1/16"},
      {2.25f, 'H', "   2    "},
      {1234.56f, 'T', "1234 1/2"},
      {-12345.4f, 'E', "-12345 3/8"},
      {-0.1f, 'H', "  -0    "},
      {32767.5f, 'H', "32767 1/2"},
      {12.9375f, 'T', "12 15/16"},  // exactly the field's width: not shortened
      // Values that tell each starting denominator apart.
      {0.09375f, 'H', "   0    "},
      {0.09375f, 'F', "   0    "},
      {0.09375f, 'Q', "   0    "},
      {0.09375f, 'E', "     1/8"},
      {0.09375f, 'T', "    3/32"},
      {0.1875f, 'H', "   0    "},
      {0.1875f, 'Q', "     1/4"},
      {0.0625f, 'E', "   0    "},
      {0.0625f, 'S', "    1/16"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textOf(c.value, c.code), c.text) << c.value << " in " << c.code;
  }
}

TEST_F(CellTextTest, FractionRoundingUpToAWholeUnitCarriesIntoTheWholePart) {
  const CodeCase cases[] = {
      {2.99f, 'T', "   3    "},
      {2.99f, 'H', "   3    "},
      {-2.99f, 'E', "  -3    "},
      {0.99f, 'H', "   1    "},
      {-0.99f, 'Q', "  -1    "},
      {32767.99f, 'T', "32768    "},  // limit checked on the whole part before the carry
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textOf(c.value, c.code), c.text) << c.value << " in " << c.code;
  }
}

TEST_F(CellTextTest, FractionOfAWholePartBeyondTheLimitIsFaultSix) {
  for (float value : {40000.0f, -40000.0f, 32768.0f, 1e30f}) {
    try {
      textOf(value, 'T');
      ADD_FAILURE() << value << " should fault";
    } catch (const RunFault& fault) {
      EXPECT_EQ(fault.faultCode, faultCodes::OVERFLOW);
      EXPECT_EQ(fault.faultLine, faultLines::FRACTION_WHOLE_TOO_LARGE);
    }
  }
}

TEST_F(CellTextTest, StampsReadTheClockAndIgnoreTheValue) {
  EXPECT_EQ(textOf(12.5f, '@'), "14:05:09");
  EXPECT_EQ(textOf(12.5f, 'D'), "03-21-94");
  fake.setClock(ClockReading{9, 0, 7, 12, 5, 2007});
  EXPECT_EQ(stampText('@'), "09:00:07");
  EXPECT_EQ(stampText('D'), "12-05-07");
  fake.setClock(ClockReading{23, 59, 59, 1, 1, 2000});
  EXPECT_EQ(stampText('D'), "01-01-00");
}

TEST_F(CellTextTest, GeneralCellsFollowTheGlobalCode) {
  EXPECT_EQ(textOf(5.0f, 'G'), "    5.00");
  globalFormat = 'I';
  EXPECT_EQ(textOf(5.4f, 'G'), "       5");
  globalFormat = 'H';
  EXPECT_EQ(textOf(2.5f, 'G'), "   2 1/2");
  globalFormat = Code();  // the empty code, like any code without a meaning, is thirty-seconds
  EXPECT_EQ(textOf(0.09375f, 'G'), "    3/32");
  globalFormat = '@';
  EXPECT_EQ(textOf(5.0f, 'G'), "14:05:09");
  globalFormat = 'D';
  EXPECT_EQ(textOf(5.0f, 'G'), "03-21-94");
  // The label code shows the value's number text in 8 characters, as FORMAT would store it.
  globalFormat = '!';
  EXPECT_EQ(textOf(12.5f, 'G'), "    12.5");
  EXPECT_EQ(textOf(0.1f, 'G'), " .100000");
  EXPECT_EQ(textOf(40000.0f, 'G'), "   40000");
  EXPECT_EQ(cellAt(2, 3).format, GENERAL_FORMAT);
}

TEST_F(CellTextTest, GeneralCellWithTheBarCodeDrawsTheBar) {
  globalFormat = 'B';
  cellAt(1, 4).value = 1;
  EXPECT_EQ(textOf(3.0f, 'G', 2, 4), TWO_UNITS + ONE_UNIT + "       ");
}

class BarTest : public CellTextTest {
 protected:
  // A bar in (column, 5) of the given length, with 1 in the cell to its left.
  std::string bar(int column, float length) {
    cellAt(column - 1, 5).value = 1.0f;
    return textOf(length, 'B', column, 5);
  }
};

TEST_F(BarTest, LengthIsTheProductWithTheLeftNeighbourInHalfCharacters) {
  EXPECT_EQ(bar(2, 3), TWO_UNITS + ONE_UNIT + "       ");
  EXPECT_EQ(bar(2, 2.5f), TWO_UNITS + "        ");  // 2.5 rounds to the even 2
  EXPECT_EQ(bar(2, 0), "         ");
  cellAt(3, 6).value = 4.0f;
  EXPECT_EQ(textOf(1.5f, 'B', 4, 6), repeated(TWO_UNITS, 3) + "      ");
  EXPECT_EQ(textOf(18.0f, 'B', 1, 6), "         ");  // column 0 holds 0
  EXPECT_EQ(textOf(18.0f, 'B', 6, 6), "         ");  // blank neighbour
}

TEST_F(BarTest, EighteenFitsTheCellAndNineteenContinuesAsALabel) {
  cellAt(3, 5) = Cell{7.0f, "", 'I'};
  EXPECT_EQ(bar(2, 18), repeated(TWO_UNITS, 9));
  EXPECT_EQ(cellAt(3, 5).format, 'I');
  EXPECT_EQ(cellAt(3, 5).text, "");

  EXPECT_EQ(bar(2, 19), repeated(TWO_UNITS, 9));
  EXPECT_EQ(cellAt(3, 5).format, LABEL_FORMAT);
  EXPECT_EQ(cellAt(3, 5).text, ONE_UNIT + "        ");
  EXPECT_EQ(cellAt(3, 5).value, 7.0f);  // a continuation keeps its value
  EXPECT_TRUE(cellAt(4, 5).isBlank());
}

TEST_F(BarTest, ContinuationStopsAtTheLastVisibleColumn) {
  EXPECT_EQ(bar(2, 60), repeated(TWO_UNITS, 9));
  EXPECT_EQ(cellAt(3, 5).text, repeated(TWO_UNITS, 9));
  EXPECT_EQ(cellAt(4, 5).text, repeated(TWO_UNITS, 9));
  EXPECT_EQ(cellAt(5, 5).text, repeated(TWO_UNITS, 3) + "      ");
  EXPECT_TRUE(cellAt(6, 5).isBlank());

  bar(8, 60);  // the last visible column of the first window
  EXPECT_TRUE(cellAt(9, 5).isBlank());

  winLeft = 2;
  visCols = 3;  // columns C to E
  bar(4, 100);
  EXPECT_EQ(cellAt(5, 5).text, repeated(TWO_UNITS, 9));
  EXPECT_TRUE(cellAt(6, 5).isBlank());
}

TEST_F(BarTest, TooLongIsFaultSixAndNegativeIsFaultFive) {
  struct FaultCase {
    float length;
    int16_t code;
    int16_t line;
  };
  const FaultCase cases[] = {
      {40000.0f, faultCodes::OVERFLOW, faultLines::BAR_LENGTH_TOO_LARGE},
      {-40000.0f, faultCodes::OVERFLOW, faultLines::BAR_LENGTH_TOO_LARGE},
      {32767.5f, faultCodes::OVERFLOW, faultLines::BAR_LENGTH_TOO_LARGE},
      {-1.0f, faultCodes::ILLEGAL_FUNCTION_CALL, faultLines::BAR_LENGTH_NEGATIVE},
  };
  for (const auto& c : cases) {
    try {
      bar(2, c.length);
      ADD_FAILURE() << c.length << " should fault";
    } catch (const RunFault& fault) {
      EXPECT_EQ(fault.faultCode, c.code) << c.length;
      EXPECT_EQ(fault.faultLine, c.line) << c.length;
    }
  }
  EXPECT_NO_THROW(bar(2, -0.4f));  // rounds to 0
}

TEST_F(CellTextTest, RenderWritesNineColumnsOrTheNumberTextAndKeepsTheAttribute) {
  fake.placeCursor(4, 1);
  fake.writeText(std::string(40, 'x'));
  fake.setAttribute(attributes::HIGHLIGHT);

  cellAt(1, 1) = Cell{0.0f, "Total", LABEL_FORMAT};
  cellAt(3, 1) = Cell{5.0f, "", GENERAL_FORMAT};
  fake.placeCursor(4, 1);
  renderCellText(1, 1);
  renderCellText(2, 1);  // blank
  renderCellText(3, 1);
  EXPECT_EQ(fake.row(4).substr(0, 27),
            "Total             "
            "    5.00x");
  EXPECT_EQ(fake.currentAttribute(), attributes::HIGHLIGHT);
  EXPECT_EQ(fake.attributeAt(4, 1), attributes::HIGHLIGHT);
  EXPECT_EQ(fake.attributeAt(4, 27), attributes::NORMAL);  // the ninth column is not written

  // A label of nine characters or more is written once, as it stands.
  fake.placeCursor(5, 1);
  fake.writeText(std::string(40, 'x'));
  cellAt(1, 2) = Cell{0.0f, "ninechars", LABEL_FORMAT};
  fake.placeCursor(5, 1);
  renderCellText(1, 2);
  EXPECT_EQ(fake.row(5).substr(0, 19), "ninecharsxxxxxxxxxx");
}

TEST_F(CellTextTest, RenderOfAnOverflowingNumberRunsOnPastTheCell) {
  cellAt(1, 1) = Cell{123456789.0f, "", 'I'};
  fake.placeCursor(2, 1);
  renderCellText(1, 1);
  EXPECT_EQ(fake.row(2).substr(0, 12), "%123456792  ");
}

}  // namespace
}  // namespace tabulon
