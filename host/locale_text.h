// Text crossing to the system (file names, printouts sent to standard output): the sheet's CP437
// bytes against the encoding of the current LC_CTYPE locale, and the choice of that locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// Sets LC_CTYPE from the environment; numbers keep the C locale's format. Where no locale is set
// or usable, or the one set is plain ASCII, C.UTF-8 is used, as most terminals speak UTF-8; a
// locale that names a real 8-bit code set is kept. Returns whether the chosen locale is UTF-8.
bool chooseCharacterLocale();

// Whether the current LC_CTYPE locale encodes text as UTF-8.
bool localeIsUtf8();

// Whether the LC_CTYPE locale the environment names is plain ASCII (the C or POSIX locale, also
// when nothing is set), whichever locale chooseCharacterLocale put in its place. Output meant for
// other programs then keeps the CP437 bytes as the sheet holds them.
bool environmentLocaleIsPlainAscii();

// CP437 text in the current locale's encoding, ready for the system. Under a UTF-8 locale each
// byte 128-255 becomes the UTF-8 form of its glyph ("caf\x82" becomes "café"); ASCII, and the
// control codes 0-31 and 127, stay as they are, so line ends and tabs keep their meaning. In any
// other locale (the C locale included) the bytes are passed on unchanged.
std::string cp437ToLocale(std::string_view cp437);

// Text in the current locale's encoding (a command-line argument, a name the system gave) as
// CP437. Under a UTF-8 locale nullopt when the text is no valid UTF-8 or holds a character that
// is not itself a CP437 glyph (such as "€", or "β" that only looks like the PC's "ß"), so that the
// text converted back is the one given; in any other locale the bytes are taken unchanged. For
// every CP437 text t, localeToCp437(cp437ToLocale(t)) == t.
std::optional<std::string> localeToCp437(std::string_view text);

}  // namespace tabulon
