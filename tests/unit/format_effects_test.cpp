// The effects of giving one cell a format code: labels made from numbers, values cleared by the
// stamp codes, and the stamp text frozen when a stamp code is taken away.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "cells/format_command.h"
#include "core/sheet.h"
#include "tests/support/fake_platform.h"

namespace tabulon {
namespace {

// One row of the table: applying `code` to `before` must give `after` in format, text and value
// alike.
struct EffectCase {
  const char* what;
  Cell before;
  char code;
  Cell after;
};

// Takes the format first, unlike brace initialisation of a Cell, which runs value, text, format.
Cell cell(char format, std::string text, float value) {
  Cell made;
  made.format = format;
  made.text = std::move(text);
  made.value = value;
  return made;
}

TEST(FormatEffects, FollowTheKindOfCellAndTheNewCode) {
  FakePlatform fake;  // its clock reads 14:05:09 on 03-21-94
  // Must precede the loop: rows that leave a stamp code expect the fake clock's time or date as
  // text.
  setPlatform(fake);
  // A label made from a number keeps 8 characters, cut and not rounded: -1234.5678 gives
  // "-1234.56", while the shorter 12.5 is padded on the left to "    12.5". A frozen stamp follows
  // the old code, so a date turned into a time holds "03-21-94".
  const EffectCase cases[] = {
      {"blank, number code", Cell{}, '3', cell('3', "", 0.0f)},
      {"label, number code", cell('!', "Total", 0.0f), 'I', cell('I', "", 0.0f)},
      {"number, number code", cell('G', "", 12.5f), 'T', cell('T', "", 12.5f)},
      {"equation, number code", cell('2', "A01+B01", 7.0f), 'B', cell('B', "A01+B01", 7.0f)},
      {"number, label", cell('G', "", 12.5f), '!', cell('!', "    12.5", 0.0f)},
      {"long number, label", cell('G', "", 0.1f), '!', cell('!', " .100000", 0.0f)},
      {"negative, label", cell('2', "", -1234.5678f), '!', cell('!', "-1234.56", 0.0f)},
      {"label, label", cell('!', "Total", 0.0f), '!', cell('!', "       0", 0.0f)},
      {"blank, label", Cell{}, '!', cell('!', "       0", 0.0f)},
      {"equation, label", cell('G', "A01*2", 7.0f), '!', cell('!', "       7", 0.0f)},
      {"number, time", cell('G', "", 5.0f), '@', cell('@', "", 0.0f)},
      {"label, date", cell('!', "Total", 0.0f), 'D', cell('D', "", 0.0f)},
      {"equation, date", cell('3', "A01", 2.0f), 'D', cell('D', "A01", 0.0f)},
      {"time, label", cell('@', "", 0.0f), '!', cell('!', "14:05:09", 0.0f)},
      {"time, number code", cell('@', "", 3.0f), '2', cell('2', "14:05:09", 3.0f)},
      {"date, date", cell('D', "", 0.0f), 'D', cell('D', "03-21-94", 0.0f)},
      {"date, time", cell('D', "", 0.0f), '@', cell('@', "03-21-94", 0.0f)},
  };
  for (const EffectCase& c : cases) {
    // applyFormat changes the cell it is given, and the table is const, so each row works on a
    // copy.
    Cell formatted = c.before;
    applyFormat(formatted, c.code);
    EXPECT_EQ(formatted.format, c.after.format) << c.what;
    EXPECT_EQ(formatted.text, c.after.text) << c.what;
    // Exact float comparison holds because a value is either carried over untouched or set to 0.
    EXPECT_EQ(formatted.value, c.after.value) << c.what;
  }
}

}  // namespace
}  // namespace tabulon
