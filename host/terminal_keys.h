// Turning the bytes a terminal sends into the keys the PC delivers: characters as CP437 bytes, and
// the cursor, paging and function keys as extended keys with their scan codes.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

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

// How long a bare Esc waits for the rest of a sequence: long enough for the bytes of an arrow
// key sent over a slow link; the ESCDELAY variable (milliseconds) overrides it.
constexpr std::chrono::milliseconds DEFAULT_ESCAPE_DELAY{100};
std::chrono::milliseconds escapeDelayFrom(const char* environmentValue);

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;

  // Knows the sequences that xterm, tmux, screen, rxvt and the Linux console send, whatever
  // their terminfo entries say.
  KeyDecoder();

  // Adds the key strings of the terminal's terminfo entry. Call once curses has set it up.
  void learnTerminfoKeys();
  // Whether typed characters are UTF-8; otherwise only ASCII is known.
  void setUtf8(bool utf8) { utf8_ = utf8; }
  void setEscapeDelay(std::chrono::milliseconds delay) { escapeDelay_ = delay; }

  // Bytes as they were read at `now`. Bytes held from before that waited longer than the escape
  // delay are decided first, as they stand.
  void feed(std::string_view bytes, Clock::time_point now);
  // The next key decoded by `now`. An Esc, or the start of an escape sequence or of a UTF-8
  // character, is held until its next byte comes or the escape delay has passed.
  std::optional<KeyPress> next(Clock::time_point now);
  // When the held bytes are decided as they stand; nothing when no bytes are held.
  std::optional<Clock::time_point> decisionTime() const;

 private:
  enum class Step { DECODED, NEEDS_MORE };
  void decodeHeld(bool finalDecision);
  Step decodeOne(bool finalDecision);
  Step decodeEscape(bool finalDecision);
  Step decodeUtf8(bool finalDecision);
  void emit(std::size_t byteCount, KeyPress key);

  std::map<std::string, KeyPress, std::less<>> sequences_;
  std::string held_;
  std::deque<KeyPress> decoded_;
  Clock::time_point lastByte_{};
  std::chrono::milliseconds escapeDelay_ = DEFAULT_ESCAPE_DELAY;
  bool utf8_ = true;
};

}  // namespace tabulon
