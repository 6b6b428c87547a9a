// Key decoding: escape sequences from a fixed table and from terminfo, UTF-8 characters checked
// byte by byte, and control characters, each turned into one PC key.
#include "host/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <cstdlib>

#include "host/cp437.h"
#include "host/terminal_caps.h"

namespace tabulon {

namespace {

constexpr unsigned char ESC = 27;
constexpr auto LONGEST_ESCAPE_DELAY = std::chrono::milliseconds(10000);

constexpr KeyPress UNMAPPED_KEY = KeyPress::ofScan(scanCodes::UNMAPPED);
constexpr KeyPress UNKNOWN_KEY = KeyPress::ofScan(scanCodes::UNKNOWN);

struct RawSequence {
  const char* bytes;
  KeyPress key;
};

// Sequences that xterm, tmux, screen, rxvt and the Linux console send, whatever their terminfo
// entries say. Keypad keys in application mode stand for what is printed on them.
const RawSequence RAW_SEQUENCES[] = {
    {"\033[A", KeyPress::ofScan(scanCodes::UP)},
    {"\033[B", KeyPress::ofScan(scanCodes::DOWN)},
    {"\033[C", KeyPress::ofScan(scanCodes::RIGHT)},
    {"\033[D", KeyPress::ofScan(scanCodes::LEFT)},
    {"\033OA", KeyPress::ofScan(scanCodes::UP)},
    {"\033OB", KeyPress::ofScan(scanCodes::DOWN)},
    {"\033OC", KeyPress::ofScan(scanCodes::RIGHT)},
    {"\033OD", KeyPress::ofScan(scanCodes::LEFT)},
    {"\033[H", KeyPress::ofScan(scanCodes::HOME)},
    {"\033OH", KeyPress::ofScan(scanCodes::HOME)},
    {"\033[1~", KeyPress::ofScan(scanCodes::HOME)},
    {"\033[7~", KeyPress::ofScan(scanCodes::HOME)},
    {"\033[F", KeyPress::ofScan(scanCodes::END)},
    {"\033OF", KeyPress::ofScan(scanCodes::END)},
    {"\033[4~", KeyPress::ofScan(scanCodes::END)},
    {"\033[8~", KeyPress::ofScan(scanCodes::END)},
    {"\033[2~", KeyPress::ofScan(scanCodes::INSERT)},
    {"\033[3~", KeyPress::ofScan(scanCodes::DELETE)},
    {"\033[5~", KeyPress::ofScan(scanCodes::PAGE_UP)},
    {"\033[6~", KeyPress::ofScan(scanCodes::PAGE_DOWN)},
    {"\033[1;5D", KeyPress::ofScan(scanCodes::CTRL_LEFT)},
    {"\033[1;5C", KeyPress::ofScan(scanCodes::CTRL_RIGHT)},
    {"\033O5D", KeyPress::ofScan(scanCodes::CTRL_LEFT)},
    {"\033O5C", KeyPress::ofScan(scanCodes::CTRL_RIGHT)},
    {"\033Od", KeyPress::ofScan(scanCodes::CTRL_LEFT)},
    {"\033Oc", KeyPress::ofScan(scanCodes::CTRL_RIGHT)},
    {"\033[1;5H", KeyPress::ofScan(extraScanCodes::CTRL_HOME)},
    {"\033[1;5F", KeyPress::ofScan(extraScanCodes::CTRL_END)},
    {"\033[5;5~", KeyPress::ofScan(extraScanCodes::CTRL_PAGE_UP)},
    {"\033[6;5~", KeyPress::ofScan(extraScanCodes::CTRL_PAGE_DOWN)},
    {"\033OP", KeyPress::ofScan(scanCodes::F1)},
    {"\033OQ", KeyPress::ofScan(scanCodes::F1 + 1)},
    {"\033OR", KeyPress::ofScan(scanCodes::F1 + 2)},
    {"\033OS", KeyPress::ofScan(scanCodes::F1 + 3)},
    {"\033[[A", KeyPress::ofScan(scanCodes::F1)},
    {"\033[[B", KeyPress::ofScan(scanCodes::F1 + 1)},
    {"\033[[C", KeyPress::ofScan(scanCodes::F1 + 2)},
    {"\033[[D", KeyPress::ofScan(scanCodes::F1 + 3)},
    {"\033[[E", KeyPress::ofScan(scanCodes::F1 + 4)},
    {"\033[11~", KeyPress::ofScan(scanCodes::F1)},
    {"\033[12~", KeyPress::ofScan(scanCodes::F1 + 1)},
    {"\033[13~", KeyPress::ofScan(scanCodes::F1 + 2)},
    {"\033[14~", KeyPress::ofScan(scanCodes::F1 + 3)},
    {"\033[15~", KeyPress::ofScan(scanCodes::F1 + 4)},
    {"\033[17~", KeyPress::ofScan(scanCodes::F1 + 5)},
    {"\033[18~", KeyPress::ofScan(scanCodes::F1 + 6)},
    {"\033[19~", KeyPress::ofScan(scanCodes::F1 + 7)},
    {"\033[20~", KeyPress::ofScan(scanCodes::F1 + 8)},
    {"\033[21~", KeyPress::ofScan(scanCodes::F1 + 9)},
    {"\033[23~", KeyPress::ofScan(extraScanCodes::F11)},
    {"\033[24~", KeyPress::ofScan(extraScanCodes::F12)},
    {"\033Op", KeyPress::ofCharacter('0')},
    {"\033Oq", KeyPress::ofCharacter('1')},
    {"\033Or", KeyPress::ofCharacter('2')},
    {"\033Os", KeyPress::ofCharacter('3')},
    {"\033Ot", KeyPress::ofCharacter('4')},
    {"\033Ou", KeyPress::ofCharacter('5')},
    {"\033Ov", KeyPress::ofCharacter('6')},
    {"\033Ow", KeyPress::ofCharacter('7')},
    {"\033Ox", KeyPress::ofCharacter('8')},
    {"\033Oy", KeyPress::ofCharacter('9')},
    {"\033OM", KeyPress::ofCharacter(keyCodes::ENTER)},
    {"\033Ok", KeyPress::ofCharacter('+')},
    {"\033Om", KeyPress::ofCharacter('-')},
    {"\033Oj", KeyPress::ofCharacter('*')},
    {"\033Oo", KeyPress::ofCharacter('/')},
    {"\033On", KeyPress::ofCharacter('.')},
    {"\033Ol", KeyPress::ofCharacter(',')},
};

// Keys by their terminfo names.
struct NamedKey {
  const char* capability;
  KeyPress key;
};
const NamedKey TERMINFO_KEYS[] = {
    {"kcuu1", KeyPress::ofScan(scanCodes::UP)},
    {"kcud1", KeyPress::ofScan(scanCodes::DOWN)},
    {"kcub1", KeyPress::ofScan(scanCodes::LEFT)},
    {"kcuf1", KeyPress::ofScan(scanCodes::RIGHT)},
    {"khome", KeyPress::ofScan(scanCodes::HOME)},
    {"ka1", KeyPress::ofScan(scanCodes::HOME)},
    {"kend", KeyPress::ofScan(scanCodes::END)},
    {"kc1", KeyPress::ofScan(scanCodes::END)},
    {"kpp", KeyPress::ofScan(scanCodes::PAGE_UP)},
    {"ka3", KeyPress::ofScan(scanCodes::PAGE_UP)},
    {"knp", KeyPress::ofScan(scanCodes::PAGE_DOWN)},
    {"kc3", KeyPress::ofScan(scanCodes::PAGE_DOWN)},
    {"kb2", KeyPress::ofScan(extraScanCodes::KEYPAD_CENTRE)},
    {"kich1", KeyPress::ofScan(scanCodes::INSERT)},
    {"kdch1", KeyPress::ofScan(scanCodes::DELETE)},
    {"kcbt", KeyPress::ofScan(extraScanCodes::SHIFT_TAB)},
    {"kent", KeyPress::ofCharacter(keyCodes::ENTER)},
    {"kbs", KeyPress::ofCharacter(keyCodes::BACKSPACE)},
    {"kf1", KeyPress::ofScan(scanCodes::F1)},
    {"kf2", KeyPress::ofScan(scanCodes::F1 + 1)},
    {"kf3", KeyPress::ofScan(scanCodes::F1 + 2)},
    {"kf4", KeyPress::ofScan(scanCodes::F1 + 3)},
    {"kf5", KeyPress::ofScan(scanCodes::F1 + 4)},
    {"kf6", KeyPress::ofScan(scanCodes::F1 + 5)},
    {"kf7", KeyPress::ofScan(scanCodes::F1 + 6)},
    {"kf8", KeyPress::ofScan(scanCodes::F1 + 7)},
    {"kf9", KeyPress::ofScan(scanCodes::F1 + 8)},
    {"kf10", KeyPress::ofScan(scanCodes::F1 + 9)},
    {"kf11", KeyPress::ofScan(extraScanCodes::F11)},
    {"kf12", KeyPress::ofScan(extraScanCodes::F12)},
    {"kLFT5", KeyPress::ofScan(scanCodes::CTRL_LEFT)},
    {"kRIT5", KeyPress::ofScan(scanCodes::CTRL_RIGHT)},
    {"kHOM5", KeyPress::ofScan(extraScanCodes::CTRL_HOME)},
    {"kEND5", KeyPress::ofScan(extraScanCodes::CTRL_END)},
    {"kPRV5", KeyPress::ofScan(extraScanCodes::CTRL_PAGE_UP)},
    {"kNXT5", KeyPress::ofScan(extraScanCodes::CTRL_PAGE_DOWN)},
};

KeyPress controlKey(unsigned char byte) {
  if (byte == 127 || byte == 8) return KeyPress::ofCharacter(keyCodes::BACKSPACE);
  if (byte == 0) return KeyPress::ofScan(extraScanCodes::CTRL_AT);  // as the PC gives Ctrl+@
  return KeyPress::ofCharacter(byte);
}

// The length of the UTF-8 character a lead byte starts and the range its second byte must lie in
// (which excludes overlong forms, surrogates and code points above U+10FFFF); 0 for a byte that
// starts no character.
struct Utf8Lead {
  int length;
  unsigned char secondLow, secondHigh;
};
Utf8Lead utf8Lead(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

std::chrono::milliseconds escapeDelayFrom(const char* environmentValue) {
  if (environmentValue == nullptr || *environmentValue == '\0') return DEFAULT_ESCAPE_DELAY;
  char* end = nullptr;
  long value = std::strtol(environmentValue, &end, 10);
  if (*end != '\0' || value < 0 || value > LONGEST_ESCAPE_DELAY.count()) {
    return DEFAULT_ESCAPE_DELAY;
  }
  return std::chrono::milliseconds(value);
}

KeyDecoder::KeyDecoder() {
  for (const RawSequence& sequence : RAW_SEQUENCES)
    sequences_.emplace(sequence.bytes, sequence.key);
}

void KeyDecoder::learnTerminfoKeys() {
  for (const NamedKey& named : TERMINFO_KEYS) {
    const char* bytes = tigetstr(named.capability);
    // Single bytes (Backspace as DEL or ^H) are decoded as characters anyway. The fixed table
    // wins: keypad keys in application mode stand for what is printed on them (terminfo calls
    // keypad 1 kc1, the lower left of the cursor pad).
    if (!isCapability(bytes) || bytes[0] != ESC || bytes[1] == '\0') continue;
    sequences_.emplace(bytes, named.key);
  }
}

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  if (!held_.empty() && now - lastByte_ >= escapeDelay_) decodeHeld(true);
  held_.append(bytes);
  lastByte_ = now;
  decodeHeld(false);
}

std::optional<KeyPress> KeyDecoder::next(Clock::time_point now) {
  if (decoded_.empty() && !held_.empty() && now - lastByte_ >= escapeDelay_) decodeHeld(true);
  if (decoded_.empty()) return std::nullopt;
  KeyPress key = decoded_.front();
  decoded_.pop_front();
  return key;
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::decisionTime() const {
  if (held_.empty()) return std::nullopt;
  return lastByte_ + escapeDelay_;
}

void KeyDecoder::decodeHeld(bool finalDecision) {
  while (!held_.empty()) {
    if (decodeOne(finalDecision) == Step::NEEDS_MORE) return;
  }
}

void KeyDecoder::emit(std::size_t byteCount, KeyPress key) {
  held_.erase(0, byteCount);
  decoded_.push_back(key);
}

KeyDecoder::Step KeyDecoder::decodeOne(bool finalDecision) {
  auto first = static_cast<unsigned char>(held_[0]);
  if (first == ESC) return decodeEscape(finalDecision);
  if (first < 0x80) {
    emit(1, controlKey(first));
    return Step::DECODED;
  }
  if (!utf8_) {
    emit(1, UNMAPPED_KEY);
    return Step::DECODED;
  }
  return decodeUtf8(finalDecision);
}

KeyDecoder::Step KeyDecoder::decodeEscape(bool finalDecision) {
  // The longest known sequence the held bytes begin with, unless a longer one may still come.
  // The sequences they begin with are prefixes of one another and so sort shortest first.
  std::optional<std::pair<std::size_t, KeyPress>> known;
  auto candidate = sequences_.lower_bound("\033");
  for (; candidate != sequences_.end() && candidate->first[0] == ESC; ++candidate) {
    const std::string& bytes = candidate->first;
    if (held_.starts_with(bytes)) {
      known.emplace(bytes.size(), candidate->second);
    } else if (!finalDecision && bytes.starts_with(held_)) {
      return Step::NEEDS_MORE;  // a longer sequence that may still come
    }
  }
  if (known) {
    emit(known->first, known->second);
    return Step::DECODED;
  }
  // Sequences of the usual forms that no table knows are swallowed whole as one unknown key,
  // so that their bytes do not arrive as typed characters: CSI, parameter and intermediate bytes
  // (0x20 to 0x3F) and a final byte (0x40 to 0x7E); or SS3 and one byte. An Esc alone, CSI alone
  // and SS3 alone begin sequences of the fixed table, so the search above keeps them waiting.
  if (held_.starts_with("\033[")) {
    std::size_t length = 2;
    bool unfinished = true;
    for (char c : std::string_view(held_).substr(2)) {
      auto byte = static_cast<unsigned char>(c);
      ++length;
      if (byte < 0x20 || byte > 0x7E) {  // not a sequence after all
        unfinished = false;
        break;
      }
      if (byte >= 0x40) {
        emit(length, UNKNOWN_KEY);
        return Step::DECODED;
      }
    }
    if (unfinished && !finalDecision) return Step::NEEDS_MORE;
  } else if (held_.size() >= 3 && held_[1] == 'O') {
    emit(3, UNKNOWN_KEY);
    return Step::DECODED;
  }
  // A bare Esc; whatever follows is decoded on its own.
  emit(1, KeyPress::ofCharacter(keyCodes::ESCAPE));
  return Step::DECODED;
}

KeyDecoder::Step KeyDecoder::decodeUtf8(bool finalDecision) {
  Utf8Lead lead = utf8Lead(static_cast<unsigned char>(held_[0]));
  if (lead.length == 0) {
    emit(1, UNMAPPED_KEY);
    return Step::DECODED;
  }
  char32_t code = static_cast<unsigned char>(held_[0]) & (0x7F >> lead.length);
  for (int i = 1; i < lead.length; ++i) {
    if (static_cast<std::size_t>(i) >= held_.size()) {
      if (!finalDecision) return Step::NEEDS_MORE;
      emit(held_.size(), UNMAPPED_KEY);  // a character cut short: one refused key
      return Step::DECODED;
    }
    auto byte = static_cast<unsigned char>(held_[static_cast<std::size_t>(i)]);
    unsigned char low = i == 1 ? lead.secondLow : 0x80;
    unsigned char high = i == 1 ? lead.secondHigh : 0xBF;
    if (byte < low || byte > high) {
      // The bytes so far are one refused key; the byte that broke the character starts afresh.
      emit(static_cast<std::size_t>(i), UNMAPPED_KEY);
      return Step::DECODED;
    }
    code = (code << 6) | (byte & 0x3F);
  }
  auto cp437 = unicodeToCp437(code);
  emit(static_cast<std::size_t>(lead.length), cp437 ? KeyPress::ofCharacter(*cp437) : UNMAPPED_KEY);
  return Step::DECODED;
}

}  // namespace tabulon
