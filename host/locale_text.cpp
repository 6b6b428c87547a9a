// CP437 against the locale's encoding: UTF-8 both ways through the CP437 table, or the bytes as
// they are in an 8-bit or ASCII locale.
#include "host/locale_text.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <initializer_list>

#include "host/cp437.h"

namespace tabulon {

namespace {

constexpr std::initializer_list<const char*> PLAIN_ASCII = {"ANSI_X3.4-1968", "ASCII", "US-ASCII"};

// nl_langinfo gives an empty string, never a null pointer, for a code set it cannot name.
bool codesetIs(std::initializer_list<const char*> names,
               const char* codeset = nl_langinfo(CODESET)) {
  for (const char* name : names) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

void appendUtf8(std::string& out, char32_t character) {
  if (character < 0x80) {
    out.push_back(static_cast<char>(character));
  } else if (character < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (character >> 6)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else {
    // Every CP437 glyph lies in the Basic Multilingual Plane.
    out.push_back(static_cast<char>(0xE0 | (character >> 12)));
    out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
}

// The next character of UTF-8 `text` from `at`, which moves past it; nullopt for a malformed,
// overlong or surrogate sequence.
std::optional<char32_t> nextUtf8(std::string_view text, size_t& at) {
  auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t character = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, character = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, character = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, character = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < extra; ++i) {
    if (at >= text.size()) return std::nullopt;
    auto next = static_cast<unsigned char>(text[at++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    character = (character << 6) | (next & 0x3F);
  }
  if (character < least || character > 0x10FFFF || (character >= 0xD800 && character < 0xE000)) {
    return std::nullopt;
  }
  return character;
}

}  // namespace

bool chooseCharacterLocale() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  bool plainAscii = codesetIs(PLAIN_ASCII);
  if (chosen == nullptr || plainAscii) std::setlocale(LC_CTYPE, "C.UTF-8");
  return localeIsUtf8();
}

bool localeIsUtf8() {
  return codesetIs({"UTF-8", "utf8"});
}

bool environmentLocaleIsPlainAscii() {
  locale_t named = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (named == static_cast<locale_t>(0)) return false;  // unusable: C.UTF-8 stands in for it
  bool plain = codesetIs(PLAIN_ASCII, nl_langinfo_l(CODESET, named));
  freelocale(named);
  return plain;
}

std::string cp437ToLocale(std::string_view cp437) {
  if (!localeIsUtf8()) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  for (char byte : cp437) {
    auto code = static_cast<unsigned char>(byte);
    appendUtf8(out, code < 128 ? code : cp437ToUnicode(code));
  }
  return out;
}

std::optional<std::string> localeToCp437(std::string_view text) {
  if (!localeIsUtf8()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    auto character = nextUtf8(text, at);
    if (!character) return std::nullopt;
    if (*character < 128) {
      out.push_back(static_cast<char>(*character));
      continue;
    }
    // Only a glyph of the table itself: a look-alike would come back as another name.
    auto byte = unicodeToCp437(*character);
    if (!byte || cp437ToUnicode(*byte) != *character) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

}  // namespace tabulon
