// CP437 text against the locale's encoding: UTF-8 both ways, unchanged bytes in the C locale, and
// the texts that have no CP437 form.
#include "host/locale_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tabulon {
namespace {

// Runs the test under the named LC_CTYPE locale and puts the earlier one back.
class LocaleText : public ::testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_CTYPE, earlier_.c_str()); }
  void use(const char* locale) { ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale; }

 private:
  std::string earlier_ = std::setlocale(LC_CTYPE, nullptr);
};

TEST_F(LocaleText, Utf8LocaleConvertsBothWays) {
  use("C.UTF-8");
  EXPECT_TRUE(localeIsUtf8());
  const std::pair<std::string, std::string> cases[] = {
      {"caf\x82.QX", "café.QX"},
      {"\xE1", "ß"},
      {"\xC9\xCD\xBB", "╔═╗"},
      {"\xFF", "\u00A0"},
      {"tab\there\r\n", "tab\there\r\n"},  // control codes keep their meaning
      {std::string("\0\x7F", 2), std::string("\0\x7F", 2)},
  };
  for (const auto& [cp437, utf8] : cases) {
    EXPECT_EQ(cp437ToLocale(cp437), utf8);
    EXPECT_EQ(localeToCp437(utf8), cp437);
  }
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every.push_back(static_cast<char>(byte));
  EXPECT_EQ(localeToCp437(cp437ToLocale(every)), every);
}

TEST_F(LocaleText, Utf8TextWithoutACp437FormFindsNone) {
  use("C.UTF-8");
  const std::string_view texts[] = {
      "\u20AC",
      "a\u4E2D",
      "\u03B2",  // no glyph, or only a look-alike
      "\x82",
      "\xC3",
      "\xC0\xAF",
      "\xED\xA0\x80",
      "\xF8\x88\x80\x80\x80",
      "\xC3"
      "D",                              // a broken second byte whose low bits would spell A umlaut
      "\xC2\x80",                       // U+0080, a control code outside ASCII
      std::string_view("\xC3\xA9", 1),  // a view that ends inside a character
  };
  for (std::string_view text : texts) {
    EXPECT_EQ(localeToCp437(text), std::nullopt) << text;
  }
}

TEST_F(LocaleText, CLocalePassesBytesUnchanged) {
  use("C");
  EXPECT_FALSE(localeIsUtf8());
  EXPECT_EQ(cp437ToLocale("caf\x82"), "caf\x82");
  EXPECT_EQ(localeToCp437("caf\xC3\xA9"), "caf\xC3\xA9");
}

}  // namespace
}  // namespace tabulon
