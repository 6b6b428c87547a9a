// Fuzz target for the terminal's byte stream: the key decoder on arbitrary bytes (escape
// sequences cut short, invalid UTF-8, bytes 128 to 255), fed in pieces as reads deliver them.
// Only keys the sheet knows come out; every byte is decided once the escape delay has passed;
// and how the bytes were split into reads, while they came quickly, changes no key.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/terminal_keys.h"

namespace tabulon {
namespace {

using Clock = KeyDecoder::Clock;

bool knownScanCode(unsigned char scan) {
  switch (scan) {
    case scanCodes::UP:
    case scanCodes::DOWN:
    case scanCodes::LEFT:
    case scanCodes::RIGHT:
    case scanCodes::HOME:
    case scanCodes::END:
    case scanCodes::PAGE_UP:
    case scanCodes::PAGE_DOWN:
    case scanCodes::CTRL_LEFT:
    case scanCodes::CTRL_RIGHT:
    case scanCodes::INSERT:
    case scanCodes::DELETE:
    case scanCodes::UNKNOWN:
    case scanCodes::UNMAPPED:
    case extraScanCodes::CTRL_AT:
    case extraScanCodes::SHIFT_TAB:
    case extraScanCodes::KEYPAD_CENTRE:
    case extraScanCodes::CTRL_END:
    case extraScanCodes::CTRL_PAGE_DOWN:
    case extraScanCodes::CTRL_HOME:
    case extraScanCodes::CTRL_PAGE_UP:
    case extraScanCodes::F11:
    case extraScanCodes::F12:
      return true;
    default:
      return scan >= scanCodes::F1 && scan < scanCodes::F1 + 10;
  }
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "terminal bytes: %s\n", what);
  std::abort();
}

// The keys of the stream fed in pieces of `piece` bytes, `gap` apart, each read followed by
// taking every key decoded so far, as the terminal does; then the wait for the escape delay.
std::vector<KeyPress> keysOf(std::string_view stream, bool utf8, size_t piece,
                             Clock::duration gap) {
  KeyDecoder decoder;
  decoder.setUtf8(utf8);
  decoder.setEscapeDelay(std::chrono::milliseconds(100));
  std::vector<KeyPress> keys;
  Clock::time_point now{};
  for (size_t start = 0; start < stream.size(); start += piece) {
    decoder.feed(stream.substr(start, piece), now);
    while (auto key = decoder.next(now)) keys.push_back(*key);
    now += gap;
  }
  if (auto decision = decoder.decisionTime()) {
    if (*decision > now + std::chrono::milliseconds(100)) fail("bytes held past the escape delay");
    now = *decision;
  }
  while (auto key = decoder.next(now)) keys.push_back(*key);
  if (decoder.decisionTime()) fail("bytes still held after the escape delay");
  for (const KeyPress& key : keys) {
    if (key.extended ? !knownScanCode(key.code) : key.code == 0)
      fail("a key the sheet does not know");
  }
  if (keys.size() > stream.size() || (!stream.empty() && keys.empty()))
    fail("keys and bytes disagree");
  return keys;
}

}  // namespace
}  // namespace tabulon

// The first byte: bit 7 set for a terminal without UTF-8, bits 0 to 2 the bytes per read less
// one, bits 3 and 4 the time between reads. The rest is what the terminal sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabulon;
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 0x80) == 0;
  const size_t piece = 1 + (data[0] & 7);
  const std::chrono::milliseconds gaps[] = {
      std::chrono::milliseconds(0), std::chrono::milliseconds(40), std::chrono::milliseconds(100),
      std::chrono::milliseconds(250)};
  const auto gap = gaps[(data[0] >> 3) & 3];
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<KeyPress> whole = keysOf(stream, utf8, stream.size() + 1, gap);
  const std::vector<KeyPress> pieces = keysOf(stream, utf8, piece, gap);
  // Bytes that arrive within the escape delay of each other read the same however they were cut.
  if (gap < std::chrono::milliseconds(100) && pieces != whole)
    fail("the keys depend on how the bytes were read");
  return 0;
}
