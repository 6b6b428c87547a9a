// Turning what curses reads into the keys the PC delivers: characters as CP437 bytes, and the
// cursor, paging and function keys as extended keys with their scan codes.
#pragma once

#include <cwchar>
#include <map>
#include <optional>

#include "core/platform.h"

namespace tabulon {

// Scan codes of extended keys that the sheet ignores but that still arrive as keys.
namespace extraScanCodes {
constexpr unsigned char CTRL_AT = 3;
constexpr unsigned char SHIFT_TAB = 15;
constexpr unsigned char KEYPAD_CENTRE = 'L';
constexpr unsigned char CTRL_END = 'u';
constexpr unsigned char CTRL_PAGE_DOWN = 'v';
constexpr unsigned char CTRL_HOME = 'w';
constexpr unsigned char CTRL_PAGE_UP = 0x84;
constexpr unsigned char F11 = 0x85;
constexpr unsigned char F12 = 0x86;
}  // namespace extraScanCodes

class KeyDecoder {
 public:
  // Teaches curses the common xterm, tmux/screen and Linux-console sequences its terminfo entry
  // lacks, and learns the codes curses gives at run time to keys such as Ctrl+Left. Call once
  // the screen is set up.
  void learnSequences();

  // The key for one result of wget_wch: `status` OK for a character, KEY_CODE_YES for a key
  // code. `utf8` says whether typed characters are Unicode (else only ASCII is known). Nothing
  // for input that is not a key press (a resize).
  std::optional<KeyPress> decode(int status, wint_t input, bool utf8) const;

 private:
  std::map<int, KeyPress> learned_;
};

}  // namespace tabulon
