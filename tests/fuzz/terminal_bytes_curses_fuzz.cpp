// Fuzz target for the terminal's byte stream as long as curses reads it: curses reads arbitrary
// bytes (escape sequences cut short, invalid UTF-8, bytes 128 to 255) from a memory file and the
// key decoder turns what it reads into keys. Only keys the sheet knows may come out, or nothing.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/cp437.h"
#include "host/terminal_keys.h"

namespace tabulon {
namespace {

// Terminal types whose entries (and missing entries) the decoder is taught around.
constexpr std::array<const char*, 5> TERMINAL_TYPES = {"xterm-256color", "tmux-256color", "screen",
                                                       "linux", "xterm"};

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

[[noreturn]] void fail(const char* what, int status, wint_t input, KeyPress key) {
  std::fprintf(stderr, "terminal bytes: %s: status %d input %#x gave %s %#x\n", what, status,
               static_cast<unsigned>(input), key.extended ? "extended" : "character", key.code);
  std::abort();
}

void check(int status, wint_t input, bool utf8, KeyPress key) {
  if (key.extended) {
    if (!knownScanCode(key.code)) fail("an unknown scan code", status, input, key);
    return;
  }
  if (key.code == 0) fail("a NUL character", status, input, key);
  if (status != OK) return;
  // A typed character is itself (Delete reads as Backspace), and one above ASCII is the CP437
  // byte of that very character.
  const bool same = input < 128 ? key.code == (input == 127 ? keyCodes::BACKSPACE : input)
                                : utf8 && unicodeToCp437(static_cast<char32_t>(input)) == key.code;
  if (!same) fail("a character that is not the one typed", status, input, key);
}

}  // namespace
}  // namespace tabulon

// The first byte chooses the terminal type and the locale; the rest is what the terminal sends.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabulon;
  if (size == 0) return 0;
  static FILE* const output = std::fopen("/dev/null", "w");
  const char* type = TERMINAL_TYPES[data[0] % TERMINAL_TYPES.size()];
  const bool utf8 = (data[0] & 0x80) == 0;
  std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");

  int fd = memfd_create("terminal-bytes", 0);
  if (fd < 0) return 0;
  size_t written = size > 1 ? static_cast<size_t>(write(fd, data + 1, size - 1)) : 0;
  lseek(fd, 0, SEEK_SET);
  FILE* input = fdopen(fd, "r");

  SCREEN* screen = newterm(type, output, input);
  if (screen != nullptr) {
    set_term(screen);
    raw();
    noecho();
    nonl();
    set_escdelay(1);
    WINDOW* keys = newpad(1, 1);
    keypad(keys, TRUE);
    meta(keys, TRUE);
    wtimeout(keys, 0);
    KeyDecoder decoder;
    decoder.learnSequences();
    // Each read takes at least one byte until the end; a refused byte reads as ERR.
    for (size_t reads = 0; reads <= written + 1; ++reads) {
      wint_t character = 0;
      int status = wget_wch(keys, &character);
      if (status == ERR) continue;
      if (auto key = decoder.decode(status, character, utf8)) check(status, character, utf8, *key);
    }
    delwin(keys);
    endwin();
    delscreen(screen);
  }
  std::fclose(input);
  return 0;
}
