// normalizeEquation: the stored form of an equation typed at the EQUATION or MODIFY prompt.
#include <cstdint>

#include "core/sheet.h"
#include "equations/evaluator.h"

namespace tabulon {

namespace {

constexpr unsigned char FIRST_FOLDED_CODE = 97;  // "a"; this code and all above lose bit 5
constexpr unsigned char CASE_BIT = 0x20;

bool isDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

}  // namespace

std::string normalizeEquation(std::string_view typed) {
  const auto lastLetter = static_cast<unsigned char>(lastColLetter);
  std::string stored;
  stored.reserve(typed.size() + typed.size() / 2 + 1);
  // Characters since the last column letter; only "just after one" (1) matters, so it stops
  // counting at 2 and cannot overflow on long texts.
  int16_t sinceColumnLetter = 1;
  for (size_t i = 0; i < typed.size(); ++i) {
    auto ch = static_cast<unsigned char>(typed[i]);
    if (sinceColumnLetter < 2) ++sinceColumnLetter;
    if (ch >= FIRST_FOLDED_CODE) ch = static_cast<unsigned char>(ch & ~CASE_BIT);
    if (ch >= 'A' && ch <= lastLetter) {
      sinceColumnLetter = 0;
    } else if (sinceColumnLetter == 1) {
      // A one-digit row: the "0" goes in front of whatever follows the letter, when the
      // character after it is no second digit.
      bool followedByDigit = i + 1 < typed.size() && isDigit(typed[i + 1]);
      if (!followedByDigit) stored += '0';
    }
    stored += static_cast<char>(ch);
  }
  return stored;
}

}  // namespace tabulon
