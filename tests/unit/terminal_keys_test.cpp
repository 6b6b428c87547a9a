// Key decoding of the terminal: curses key codes and typed characters to the keys the PC gives.
#include "host/terminal_keys.h"

#include <gtest/gtest.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace tabulon {
namespace {

struct KeyCase {
  int status;
  wint_t input;
  bool utf8;
  std::optional<KeyPress> key;
};

constexpr KeyPress extended(unsigned char scan) {
  return {true, scan};
}
constexpr KeyPress typed(unsigned char character) {
  return {false, character};
}

TEST(KeyDecoder, CursesCodesAndTypedCharactersBecomePcKeys) {
  const KeyCase cases[] = {
      {KEY_CODE_YES, KEY_UP, true, extended(scanCodes::UP)},
      {KEY_CODE_YES, KEY_LEFT, true, extended(scanCodes::LEFT)},
      {KEY_CODE_YES, KEY_HOME, true, extended(scanCodes::HOME)},
      {KEY_CODE_YES, KEY_END, true, extended(scanCodes::END)},
      {KEY_CODE_YES, KEY_NPAGE, true, extended(scanCodes::PAGE_DOWN)},
      {KEY_CODE_YES, KEY_DC, true, extended(scanCodes::DELETE)},
      {KEY_CODE_YES, static_cast<wint_t>(KEY_F(1)), true, extended(scanCodes::F1)},
      {KEY_CODE_YES, static_cast<wint_t>(KEY_F(10)), true, extended('D')},
      {KEY_CODE_YES, static_cast<wint_t>(KEY_F(30)), true, extended(scanCodes::UNKNOWN)},
      {KEY_CODE_YES, KEY_SLEFT, true, extended(scanCodes::UNKNOWN)},
      {KEY_CODE_YES, KEY_BACKSPACE, true, typed(keyCodes::BACKSPACE)},
      {KEY_CODE_YES, KEY_ENTER, true, typed(keyCodes::ENTER)},
      {KEY_CODE_YES, KEY_RESIZE, true, std::nullopt},
      {OK, 127, true, typed(keyCodes::BACKSPACE)},
      {OK, 8, true, typed(keyCodes::BACKSPACE)},
      {OK, 13, true, typed(keyCodes::ENTER)},
      {OK, 27, true, typed(keyCodes::ESCAPE)},
      {OK, 'q', true, typed('q')},
      {OK, 0x2510, true, typed(191)},                     // ┐
      {OK, 0xE9, true, typed(130)},                       // é
      {OK, 0x4E2D, true, extended(scanCodes::UNMAPPED)},  // 中
      {OK, 0xE9, false, extended(scanCodes::UNMAPPED)},   // no Unicode outside UTF-8
      {ERR, 0, true, std::nullopt},
  };
  KeyDecoder decoder;
  for (const KeyCase& c : cases) {
    EXPECT_EQ(decoder.decode(c.status, c.input, c.utf8), c.key)
        << "status " << c.status << " input " << c.input;
  }
}

}  // namespace
}  // namespace tabulon
