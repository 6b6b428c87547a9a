// Key decoding: the fixed curses key codes, the sequences defined here, and typed characters.
#include "host/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "host/cp437.h"

namespace tabulon {

namespace {

constexpr KeyPress extendedKey(unsigned char scan) {
  return {true, scan};
}
constexpr KeyPress characterKey(unsigned char character) {
  return {false, character};
}

struct RawSequence {
  const char* bytes;
  KeyPress key;
};

// Sequences that xterm, tmux, screen, rxvt and the Linux console send, whatever their terminfo
// entries say. Keypad keys in application mode stand for what is printed on them.
const RawSequence RAW_SEQUENCES[] = {
    {"\033[A", extendedKey(scanCodes::UP)},
    {"\033[B", extendedKey(scanCodes::DOWN)},
    {"\033[C", extendedKey(scanCodes::RIGHT)},
    {"\033[D", extendedKey(scanCodes::LEFT)},
    {"\033OA", extendedKey(scanCodes::UP)},
    {"\033OB", extendedKey(scanCodes::DOWN)},
    {"\033OC", extendedKey(scanCodes::RIGHT)},
    {"\033OD", extendedKey(scanCodes::LEFT)},
    {"\033[H", extendedKey(scanCodes::HOME)},
    {"\033OH", extendedKey(scanCodes::HOME)},
    {"\033[1~", extendedKey(scanCodes::HOME)},
    {"\033[7~", extendedKey(scanCodes::HOME)},
    {"\033[F", extendedKey(scanCodes::END)},
    {"\033OF", extendedKey(scanCodes::END)},
    {"\033[4~", extendedKey(scanCodes::END)},
    {"\033[8~", extendedKey(scanCodes::END)},
    {"\033[2~", extendedKey(scanCodes::INSERT)},
    {"\033[3~", extendedKey(scanCodes::DELETE)},
    {"\033[5~", extendedKey(scanCodes::PAGE_UP)},
    {"\033[6~", extendedKey(scanCodes::PAGE_DOWN)},
    {"\033[1;5D", extendedKey(scanCodes::CTRL_LEFT)},
    {"\033[1;5C", extendedKey(scanCodes::CTRL_RIGHT)},
    {"\033O5D", extendedKey(scanCodes::CTRL_LEFT)},
    {"\033O5C", extendedKey(scanCodes::CTRL_RIGHT)},
    {"\033Od", extendedKey(scanCodes::CTRL_LEFT)},
    {"\033Oc", extendedKey(scanCodes::CTRL_RIGHT)},
    {"\033[1;5H", extendedKey(extraScanCodes::CTRL_HOME)},
    {"\033[1;5F", extendedKey(extraScanCodes::CTRL_END)},
    {"\033[5;5~", extendedKey(extraScanCodes::CTRL_PAGE_UP)},
    {"\033[6;5~", extendedKey(extraScanCodes::CTRL_PAGE_DOWN)},
    {"\033OP", extendedKey(scanCodes::F1)},
    {"\033OQ", extendedKey(scanCodes::F1 + 1)},
    {"\033OR", extendedKey(scanCodes::F1 + 2)},
    {"\033OS", extendedKey(scanCodes::F1 + 3)},
    {"\033[[A", extendedKey(scanCodes::F1)},
    {"\033[[B", extendedKey(scanCodes::F1 + 1)},
    {"\033[[C", extendedKey(scanCodes::F1 + 2)},
    {"\033[[D", extendedKey(scanCodes::F1 + 3)},
    {"\033[[E", extendedKey(scanCodes::F1 + 4)},
    {"\033[11~", extendedKey(scanCodes::F1)},
    {"\033[12~", extendedKey(scanCodes::F1 + 1)},
    {"\033[13~", extendedKey(scanCodes::F1 + 2)},
    {"\033[14~", extendedKey(scanCodes::F1 + 3)},
    {"\033[15~", extendedKey(scanCodes::F1 + 4)},
    {"\033[17~", extendedKey(scanCodes::F1 + 5)},
    {"\033[18~", extendedKey(scanCodes::F1 + 6)},
    {"\033[19~", extendedKey(scanCodes::F1 + 7)},
    {"\033[20~", extendedKey(scanCodes::F1 + 8)},
    {"\033[21~", extendedKey(scanCodes::F1 + 9)},
    {"\033[23~", extendedKey(extraScanCodes::F11)},
    {"\033[24~", extendedKey(extraScanCodes::F12)},
    {"\033Op", characterKey('0')},
    {"\033Oq", characterKey('1')},
    {"\033Or", characterKey('2')},
    {"\033Os", characterKey('3')},
    {"\033Ot", characterKey('4')},
    {"\033Ou", characterKey('5')},
    {"\033Ov", characterKey('6')},
    {"\033Ow", characterKey('7')},
    {"\033Ox", characterKey('8')},
    {"\033Oy", characterKey('9')},
    {"\033OM", characterKey(keyCodes::ENTER)},
    {"\033Ok", characterKey('+')},
    {"\033Om", characterKey('-')},
    {"\033Oj", characterKey('*')},
    {"\033Oo", characterKey('/')},
    {"\033On", characterKey('.')},
    {"\033Ol", characterKey(',')},
};

// Codes for the sequences defined here, far above the codes curses hands out at run time.
constexpr int OWN_KEY_CODES = 0x3000;

// Keys whose curses codes are only known at run time, by their terminfo names.
struct NamedKey {
  const char* capability;
  KeyPress key;
};
const NamedKey NAMED_KEYS[] = {
    {"kLFT5", extendedKey(scanCodes::CTRL_LEFT)},
    {"kRIT5", extendedKey(scanCodes::CTRL_RIGHT)},
    {"kHOM5", extendedKey(extraScanCodes::CTRL_HOME)},
    {"kEND5", extendedKey(extraScanCodes::CTRL_END)},
    {"kPRV5", extendedKey(extraScanCodes::CTRL_PAGE_UP)},
    {"kNXT5", extendedKey(extraScanCodes::CTRL_PAGE_DOWN)},
};

bool isCapability(const char* value) {
  return value != nullptr && value != reinterpret_cast<char*>(-1) && value[0] != '\0';
}

std::optional<KeyPress> decodeKeyCode(wint_t code) {
  switch (code) {
    case KEY_UP:
      return extendedKey(scanCodes::UP);
    case KEY_DOWN:
      return extendedKey(scanCodes::DOWN);
    case KEY_LEFT:
      return extendedKey(scanCodes::LEFT);
    case KEY_RIGHT:
      return extendedKey(scanCodes::RIGHT);
    case KEY_HOME:
    case KEY_A1:
      return extendedKey(scanCodes::HOME);
    case KEY_END:
    case KEY_C1:
      return extendedKey(scanCodes::END);
    case KEY_PPAGE:
    case KEY_A3:
      return extendedKey(scanCodes::PAGE_UP);
    case KEY_NPAGE:
    case KEY_C3:
      return extendedKey(scanCodes::PAGE_DOWN);
    case KEY_B2:
      return extendedKey(extraScanCodes::KEYPAD_CENTRE);
    case KEY_IC:
      return extendedKey(scanCodes::INSERT);
    case KEY_DC:
      return extendedKey(scanCodes::DELETE);
    case KEY_BTAB:
      return extendedKey(extraScanCodes::SHIFT_TAB);
    case KEY_BACKSPACE:
      return characterKey(keyCodes::BACKSPACE);
    case KEY_ENTER:
      return characterKey(keyCodes::ENTER);
    case KEY_RESIZE:
      return std::nullopt;
    default:
      break;
  }
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(10))) {
    return extendedKey(static_cast<unsigned char>(scanCodes::F1 + (code - KEY_F(1))));
  }
  if (code == static_cast<wint_t>(KEY_F(11))) return extendedKey(extraScanCodes::F11);
  if (code == static_cast<wint_t>(KEY_F(12))) return extendedKey(extraScanCodes::F12);
  return extendedKey(scanCodes::UNKNOWN);
}

std::optional<KeyPress> decodeCharacter(wint_t character, bool utf8) {
  if (character == 127 || character == 8) return characterKey(keyCodes::BACKSPACE);
  if (character == 0) return extendedKey(extraScanCodes::CTRL_AT);  // as the PC gives Ctrl+@
  if (character < 128) return characterKey(static_cast<unsigned char>(character));
  if (utf8) {
    if (auto byte = unicodeToCp437(static_cast<char32_t>(character))) return characterKey(*byte);
  }
  return extendedKey(scanCodes::UNMAPPED);
}

}  // namespace

void KeyDecoder::learnSequences() {
  learned_.clear();
  int ownCode = OWN_KEY_CODES;
  for (const RawSequence& sequence : RAW_SEQUENCES) {
    int code = key_defined(sequence.bytes);
    if (code == 0 && define_key(sequence.bytes, ownCode) == OK) code = ownCode++;
    // A code below zero means the sequence is the start of a longer one: leave it alone.
    if (code > 0) learned_.insert_or_assign(code, sequence.key);
  }
  for (const NamedKey& named : NAMED_KEYS) {
    char* bytes = tigetstr(named.capability);
    if (!isCapability(bytes)) continue;
    int code = key_defined(bytes);
    if (code > 0) learned_.insert_or_assign(code, named.key);
  }
}

std::optional<KeyPress> KeyDecoder::decode(int status, wint_t input, bool utf8) const {
  if (status == KEY_CODE_YES) {
    auto learned = learned_.find(static_cast<int>(input));
    if (learned != learned_.end()) return learned->second;
    return decodeKeyCode(input);
  }
  if (status == OK) return decodeCharacter(input, utf8);
  return std::nullopt;
}

}  // namespace tabulon
