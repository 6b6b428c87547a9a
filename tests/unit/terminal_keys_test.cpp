// Key decoding of the terminal: bytes as they arrive, whole, split or late, to the keys the PC
// gives; invalid UTF-8 refused one key at a time without losing what follows.
#include "host/terminal_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace tabulon {
namespace {

using std::chrono::milliseconds;

const KeyPress ESC = KeyPress::ofCharacter(keyCodes::ESCAPE);
const KeyPress ENTER = KeyPress::ofCharacter(keyCodes::ENTER);
const KeyPress REFUSED = KeyPress::ofScan(scanCodes::UNMAPPED);

// Bytes that arrive `at` milliseconds after the start.
struct Arrival {
  int at;
  std::string bytes;
};

struct DecoderCase {
  const char* what;
  std::vector<Arrival> arrivals;
  int readUntil;  // the keys are read as the bytes come and once more at this time
  std::vector<KeyPress> keys;
  bool utf8 = true;
};

std::vector<KeyPress> decode(const DecoderCase& c, milliseconds delay) {
  KeyDecoder decoder;
  decoder.setUtf8(c.utf8);
  decoder.setEscapeDelay(delay);
  auto start = KeyDecoder::Clock::time_point{} + std::chrono::hours(1);
  std::vector<KeyPress> keys;
  auto readAt = [&](int at) {
    while (auto key = decoder.next(start + milliseconds(at))) keys.push_back(*key);
  };
  for (const Arrival& arrival : c.arrivals) {
    readAt(arrival.at);
    decoder.feed(arrival.bytes, start + milliseconds(arrival.at));
    readAt(arrival.at);
  }
  readAt(c.readUntil);
  return keys;
}

std::string describe(const std::vector<KeyPress>& keys) {
  std::string text;
  for (const KeyPress& key : keys) {
    text += (key.extended ? "x" : "c") + std::to_string(key.code) + " ";
  }
  return text;
}

void check(const std::vector<DecoderCase>& cases, milliseconds delay = DEFAULT_ESCAPE_DELAY) {
  for (const DecoderCase& c : cases) {
    std::vector<KeyPress> keys = decode(c, delay);
    EXPECT_EQ(keys, c.keys) << c.what << ": got " << describe(keys);
  }
}

TEST(KeyDecoder, EscapeSequencesWholeSplitAndLate) {
  const KeyPress left = KeyPress::ofScan(scanCodes::LEFT);
  check({
      {"Left at once", {{0, "\033[D"}}, 0, {left}},
      {"Left split 30 ms after Esc", {{0, "\033"}, {30, "[D"}}, 30, {left}},
      {"Left in three pieces 90 ms apart", {{0, "\033"}, {90, "["}, {180, "D"}}, 180, {left}},
      {"Ctrl+Right split inside its parameters",
       {{0, "\033[1;"}, {60, "5C"}},
       60,
       {KeyPress::ofScan(scanCodes::CTRL_RIGHT)}},
      {"Esc held while the delay runs", {{0, "\033"}}, 99, {}},
      {"Esc alone after the delay", {{0, "\033"}}, 100, {ESC}},
      {"Esc, then the rest too late",
       {{0, "\033"}, {150, "[D"}},
       150,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter('D')}},
      {"two Escs", {{0, "\033\033"}}, 100, {ESC, ESC}},
      {"Esc and a letter", {{0, "\033x"}}, 0, {ESC, KeyPress::ofCharacter('x')}},
      {"a burst of keys",
       {{0, "\033[6~+5\r"}},
       0,
       {KeyPress::ofScan(scanCodes::PAGE_DOWN), KeyPress::ofCharacter('+'),
        KeyPress::ofCharacter('5'), ENTER}},
      {"unknown CSI swallowed whole",
       {{0, "\033[99~a"}},
       0,
       {KeyPress::ofScan(scanCodes::UNKNOWN), KeyPress::ofCharacter('a')}},
      {"unknown CSI split",
       {{0, "\033[9"}, {50, "9;2~"}},
       50,
       {KeyPress::ofScan(scanCodes::UNKNOWN)}},
      {"keypad digit", {{0, "\033Oq"}}, 0, {KeyPress::ofCharacter('1')}},
      {"Home on the Linux console", {{0, "\033[1~"}}, 0, {KeyPress::ofScan(scanCodes::HOME)}},
      {"F1 on the Linux console", {{0, "\033[[A"}}, 0, {KeyPress::ofScan(scanCodes::F1)}},
  });
}

TEST(KeyDecoder, EscapeDelayFollowsTheEnvironment) {
  EXPECT_EQ(escapeDelayFrom(nullptr), DEFAULT_ESCAPE_DELAY);
  EXPECT_EQ(escapeDelayFrom(""), DEFAULT_ESCAPE_DELAY);
  EXPECT_EQ(escapeDelayFrom("300"), milliseconds(300));
  EXPECT_EQ(escapeDelayFrom("0"), milliseconds(0));
  EXPECT_EQ(escapeDelayFrom("25ms"), DEFAULT_ESCAPE_DELAY);
  EXPECT_EQ(escapeDelayFrom("-5"), DEFAULT_ESCAPE_DELAY);

  // With a longer delay, bytes 250 ms apart still make one key.
  check(
      {{"Left 250 ms apart", {{0, "\033"}, {250, "[D"}}, 250, {KeyPress::ofScan(scanCodes::LEFT)}},
       {"Esc after 300 ms", {{0, "\033"}}, 300, {ESC}}},
      milliseconds(300));
}

TEST(KeyDecoder, Utf8CharactersAndInvalidBytes) {
  check({
      {"e acute", {{0, "\xC3\xA9"}}, 0, {KeyPress::ofCharacter(130)}},
      {"e acute split", {{0, "\xC3"}, {40, "\xA9"}}, 40, {KeyPress::ofCharacter(130)}},
      {"box corner", {{0, "\xE2\x94\x90"}}, 0, {KeyPress::ofCharacter(191)}},
      {"no CP437 code", {{0, "\xE4\xB8\xAD\r"}}, 0, {REFUSED, ENTER}},
      {"lone continuation byte", {{0, "\x80\r"}}, 0, {REFUSED, ENTER}},
      {"lead byte then Enter", {{0, "\xC3\r"}}, 0, {REFUSED, ENTER}},
      {"Latin-1 e acute", {{0, "\xE9\r"}}, 0, {REFUSED, ENTER}},
      {"0xFF",
       {{0,
         "\xFF"
         "a"}},
       0,
       {REFUSED, KeyPress::ofCharacter('a')}},
      {"lead byte alone", {{0, "\xC3"}}, 100, {REFUSED}},
      {"character cut short", {{0, "\xE2\x94"}}, 100, {REFUSED}},
      {"overlong slash", {{0, "\xC0\xAF"}}, 0, {REFUSED, REFUSED}},
      {"surrogate", {{0, "\xED\xA0\x80"}}, 0, {REFUSED, REFUSED, REFUSED}},
      {"lead byte then an escape sequence",
       {{0, "\xE2\033[A"}},
       0,
       {REFUSED, KeyPress::ofScan(scanCodes::UP)}},
      {"8-bit byte outside UTF-8", {{0, "\xE9\r"}}, 0, {REFUSED, ENTER}, false},
  });
}

TEST(KeyDecoder, ControlCharacters) {
  check({
      {"DEL", {{0, "\x7F"}}, 0, {KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"Ctrl+H", {{0, "\x08"}}, 0, {KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"NUL", {{0, std::string(1, '\0')}}, 0, {KeyPress::ofScan(extraScanCodes::CTRL_AT)}},
      {"Ctrl+C", {{0, "\x03"}}, 0, {KeyPress::ofCharacter(3)}},
      {"Tab", {{0, "\t"}}, 0, {KeyPress::ofCharacter(keyCodes::TAB)}},
  });
}

}  // namespace
}  // namespace tabulon
