// CP437 against the locale's encoding: UTF-8 both ways through the CP437 table, or the bytes as
// they are in an 8-bit or ASCII locale.
#include "host/locale_text.h"

#include <langinfo.h>
#include <strings.h>

#include <algorithm>
#include <array>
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

// The UTF-8 form of a glyph of bytes 128-255; they all lie between U+00A0 and U+FFFF.
std::string utf8FormOf(char32_t glyph) {
  auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (glyph < 0x800) return {byte(0xC0 | (glyph >> 6)), byte(0x80 | (glyph & 0x3F))};
  return {byte(0xE0 | (glyph >> 12)), byte(0x80 | ((glyph >> 6) & 0x3F)),
          byte(0x80 | (glyph & 0x3F))};
}

// The UTF-8 form of the glyph of each byte 128-255.
const std::array<std::string, 128>& highGlyphForms() {
  static const std::array<std::string, 128> forms = [] {
    std::array<std::string, 128> made;
    for (int byte = 128; byte < 256; ++byte) {
      made[byte - 128] = utf8FormOf(cp437ToUnicode(static_cast<unsigned char>(byte)));
    }
    return made;
  }();
  return forms;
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
  const auto& forms = highGlyphForms();
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  for (char byte : cp437) {
    auto code = static_cast<unsigned char>(byte);
    if (code < 128) {
      out.push_back(byte);
    } else {
      out += forms[code - 128];
    }
  }
  return out;
}

std::optional<std::string> localeToCp437(std::string_view text) {
  if (!localeIsUtf8()) return std::string(text);
  const auto& forms = highGlyphForms();
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    if (static_cast<unsigned char>(text.front()) < 0x80) {
      out.push_back(text.front());
      text.remove_prefix(1);
      continue;
    }
    // Only the exact form of a glyph of the table: a malformed, overlong or cut sequence, a
    // look-alike and every other character match none.
    auto form = std::find_if(forms.begin(), forms.end(),
                             [text](const std::string& glyph) { return text.starts_with(glyph); });
    if (form == forms.end()) return std::nullopt;
    out.push_back(static_cast<char>(128 + (form - forms.begin())));
    text.remove_prefix(form->size());
  }
  return out;
}

}  // namespace tabulon
