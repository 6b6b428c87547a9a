// normalizeEquation: the stored form of an equation typed at the EQUATION or MODIFY prompt.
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
  bool afterColumnLetter = false;  // the character before was a column letter
  for (size_t i = 0; i < typed.size(); ++i) {
    auto ch = static_cast<unsigned char>(typed[i]);
    if (ch >= FIRST_FOLDED_CODE) ch = static_cast<unsigned char>(ch & ~CASE_BIT);
    const bool columnLetter = ch >= 'A' && ch <= lastLetter;
    if (afterColumnLetter && !columnLetter) {
      // A one-digit row: the "0" goes in front of whatever follows the letter, when the
      // character after it is no second digit.
      bool followedByDigit = i + 1 < typed.size() && isDigit(typed[i + 1]);
      if (!followedByDigit) stored += '0';
    }
    stored += static_cast<char>(ch);
    afterColumnLetter = columnLetter;
  }
  return stored;
}

}  // namespace tabulon
