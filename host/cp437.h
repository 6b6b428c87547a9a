// Code page 437 against Unicode: the glyph of every byte (control codes included), a plain ASCII
// stand-in for terminals without UTF-8, and the byte of a typed Unicode character.
#pragma once

#include <optional>

namespace tabulon {

// The character the PC shows for a CP437 byte; byte 0 shows as a blank.
char32_t cp437ToUnicode(unsigned char byte);

// A printable ASCII character that looks most like the byte's glyph (box lines become + - |,
// blocks and shades #, accented letters their base letter).
char cp437ToAscii(unsigned char byte);

// The CP437 byte of a typed character: ASCII 32-126 as itself, the glyphs of bytes 128-255 (and a
// few look-alikes such as Greek beta for sharp s) as their byte; nothing for anything else.
std::optional<unsigned char> unicodeToCp437(char32_t character);

}  // namespace tabulon
