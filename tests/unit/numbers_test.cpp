// Reading numbers from text: the plain numeric value, parseNumber with fractions and mixed
// numbers and its faults, and the rounding to 16-bit whole numbers.
#include "cells/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/faults.h"

namespace tabulon {
namespace {

struct ValueCase {
  const char* text;
  float value;
};

TEST(NumericValue, ReadsADecimalPrefixAndStopsAtTheFirstCharacterThatDoesNotFit) {
  const ValueCase cases[] = {
      {"12", 12},    {"  \t\n7", 7},  {"-3.5", -3.5}, {"+.5", 0.5},        {"5.", 5},
      {"1e3", 1000}, {"1E-2", 0.01f}, {"2d2", 200},   {"2D+2", 200},       {"1e", 1},
      {"1e+", 1},    {"1.5e2x", 150}, {"12abc", 12},  {"abc", 0},          {"", 0},
      {".", 0},      {"-", 0},        {"1 2", 1},     {"1,000", 1},        {"- 5", 0},
      {"0.1", 0.1f}, {"1e-400", 0},   {"007", 7},     {"1e0000003", 1000}, {"1x+99", 1},
      {"1-99", 1},  // digits after another character are no exponent
  };
  for (const auto& c : cases) EXPECT_EQ(numericValue(c.text), c.value) << c.text;
  EXPECT_EQ(numericValue("1e400"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(numericValue("-1e99999999"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(numericValue("0.0000001e-99999999"), 0);
}

TEST(NumericValue, ReadsOtherBasesAfterAnAmpersand) {
  const ValueCase cases[] = {
      {"&HFF", 255},  {"&hff", 255},     {"&H1g", 1}, {"&B101", 5}, {"&b102", 2},
      {"&O17", 15},   {"&Q17", 15},      {"&17", 15}, {"&18", 1},   {"&H", 0},
      {"  &H10", 16}, {"&HFFFF", 65535}, {"&ha", 10}, {"&HA", 10},  {"&HaF", 175},
  };
  for (const auto& c : cases) EXPECT_EQ(numericValue(c.text), c.value) << c.text;
}

TEST(NumericValue, RoundsOnceStraightToTheNearestSingle) {
  const float smallest = std::numeric_limits<float>::denorm_min();
  const float largest = std::numeric_limits<float>::max();
  const ValueCase cases[] = {
      // Just above the halfway points, where reading a double first rounds twice.
      {"16777217.000000001", 16777218.0f},
      {"340282356779733661111111111111111111111", largest},
      {"7.0064923216240853546187e-46", smallest},  // just above 2^-150
      {"-7.0064923216240853546187e-46", -smallest},
      // The halfway points themselves go to the even neighbour.
      {"16777217", 16777216.0f},
      {"16777219", 16777220.0f},
      {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743"
       "319094181060791015625e-46",
       0.0f},
      {"340282356779733661637539395458142568448", std::numeric_limits<float>::infinity()},
      // The same value written with its point elsewhere and leading zeros.
      {"0016777217000000001e-9", 16777218.0f},
      {"0.000000000016777217000000001e18", 16777218.0f},
      {"&H1000001", 16777216.0f},
      {"&H1000003", 16777220.0f},
      {"&B1000000000000000000000001000000000000000000000000000000000001", 1152921642045800448.0f},
      {"&O100000001", 16777216.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(numericValue(c.text), c.value) << c.text;
}

TEST(NumericValue, TellsWhetherAnyDigitWasRead) {
  EXPECT_TRUE(readNumeric("0").readDigits);
  EXPECT_TRUE(readNumeric("-.5").readDigits);
  EXPECT_FALSE(readNumeric("-").readDigits);
  EXPECT_FALSE(readNumeric("").readDigits);
  EXPECT_FALSE(readNumeric("&H").readDigits);
}

struct ParseCase {
  const char* text;
  float value;
};

TEST(ParseNumber, ReadsPlainFractionAndMixedNotation) {
  const ParseCase cases[] = {
      {"3/4", 0.75f},   {"1 1/2", 1.5f},   {"-2 1/4", -2.25f}, {"1.1/2", 1.5f},
      {"1.5/2", 3.5f},  {"1e3", 1000.0f},  {"12abc", 12.0f},   {"abc", 0.0f},
      {"6/3/2", 2.0f},  {" 3/4", 0.75f},   {"&HFF", 255.0f},   {"&B101", 5.0f},
      {"&17", 15.0f},   {"1 3/4x", 1.75f}, {"abc 1/2", 0.0f},  {"-1.1/4", -1.25f},
      {"2 -1/2", 1.5f}, {"10/4", 2.5f},    {" 1.5/2", 3.5f},  // a blank in first place splits
                                                              // nothing: the "." does
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
}

TEST(ParseNumber, WholePartWrittenAsZeroStillGivesTheFraction) {
  // A whole part of 0 keeps the sign it was typed with; a "." or blank with no digit before it
  // splits nothing, so the text is a plain number over the denominator.
  const ParseCase cases[] = {
      {"0 1/2", 0.5f}, {"0.1/2", 0.5f},   {"-0 1/2", -0.5f},
      {".5/2", 0.25f}, {"-.5/2", -0.25f}, {"+.5/2", 0.25f},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << c.text;
}

TEST(ParseNumber, WorksInSinglePrecision) {
  EXPECT_EQ(parseNumber("0.1"), 0.1f);
  EXPECT_EQ(parseNumber("1/3"), 1.0f / 3.0f);
  EXPECT_EQ(parseNumber("2 1/3"), 2.0f + 1.0f / 3.0f);
  EXPECT_EQ(parseNumber("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(parseNumber("1e-50"), 0.0f);
  EXPECT_TRUE(std::signbit(parseNumber("-0")));
  EXPECT_EQ(parseNumber("340282356779733661111111111111111111111"),
            std::numeric_limits<float>::max());
}

struct FaultCase {
  const char* text;
  int16_t code;
  int16_t line;
};

TEST(ParseNumber, ZeroDenominatorIsFaultElevenAndTooLargeIsFaultSix) {
  const FaultCase cases[] = {
      {"1/0", faultCodes::DIVISION_BY_ZERO, faultLines::NUMBER_ZERO_DENOMINATOR},
      {"5/", faultCodes::DIVISION_BY_ZERO, faultLines::NUMBER_ZERO_DENOMINATOR},
      {"1 1/0", faultCodes::DIVISION_BY_ZERO, faultLines::NUMBER_ZERO_DENOMINATOR},
      {"1/abc", faultCodes::DIVISION_BY_ZERO, faultLines::NUMBER_ZERO_DENOMINATOR},
      {"1/1e-50", faultCodes::DIVISION_BY_ZERO, faultLines::NUMBER_ZERO_DENOMINATOR},
      {"1E39", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"-1E39", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"3.5e38", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"1e400", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"1E39/2", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"3e38/0.1", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"1/1e-39", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"3e38 3e38/1", faultCodes::OVERFLOW, faultLines::NUMBER_TOO_LARGE},
      {"340282356779733661637539395458142568448", faultCodes::OVERFLOW,
       faultLines::NUMBER_TOO_LARGE},
  };
  for (const auto& c : cases) {
    try {
      parseNumber(c.text);
      ADD_FAILURE() << c.text << " should fault";
    } catch (const ArithmeticFault& fault) {
      EXPECT_EQ(fault.faultCode, c.code) << c.text;
      EXPECT_EQ(fault.faultLine, c.line) << c.text;
    }
  }
}

TEST(RoundToInt16, RoundsTiesToEvenWithinSixteenBits) {
  EXPECT_EQ(roundToInt16(2.5), 2);
  EXPECT_EQ(roundToInt16(3.5), 4);
  EXPECT_EQ(roundToInt16(-2.5), -2);
  EXPECT_EQ(roundToInt16(-0.5), 0);
  EXPECT_EQ(roundToInt16(2.6), 3);
  EXPECT_EQ(roundToInt16(-2.6), -3);
  EXPECT_EQ(roundToInt16(32767.4), 32767);
  EXPECT_EQ(roundToInt16(-32768.5), -32768);
  EXPECT_EQ(roundToInt16(32767.5), std::nullopt);
  EXPECT_EQ(roundToInt16(-32768.6), std::nullopt);
  EXPECT_EQ(roundToInt16(99999), std::nullopt);
  EXPECT_EQ(roundToInt16(std::nan("")), std::nullopt);
  EXPECT_EQ(roundToInt16(-std::numeric_limits<double>::infinity()), std::nullopt);
}

}  // namespace
}  // namespace tabulon
