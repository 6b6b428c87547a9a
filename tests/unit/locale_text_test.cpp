// CP437 text against the locale's encoding: UTF-8 both ways, unchanged bytes in the C locale, and
// the texts that have no CP437 form.
#include "host/locale_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "host/cp437.h"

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

TEST_F(LocaleText, EveryByteBecomesTheCLibrarysUtf8FormOfItsGlyph) {
  use("C.UTF-8");
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = static_cast<unsigned char>(byte);
    // Control codes and DEL go out as themselves; every other byte as its glyph.
    const char32_t character = byte < 32 || byte == 127 ? code : cp437ToUnicode(code);
    char expected[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t length = std::wcrtomb(expected, static_cast<wchar_t>(character), &state);
    ASSERT_NE(length, static_cast<size_t>(-1)) << byte;
    const std::string single(1, static_cast<char>(code));
    EXPECT_EQ(cp437ToLocale(single), std::string(expected, length)) << byte;
    EXPECT_EQ(localeToCp437(std::string(expected, length)), single) << byte;
  }
}

TEST_F(LocaleText, Utf8BoundariesAndMalformedSequences) {
  use("C.UTF-8");
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      // The shortest and longest forms that reach a glyph.
      {"\xC2\xA0", "\xFF"},
      {"\xC3\x87", "\x80"},
      {"\xCF\x86", "\xED"},
      {"\xE2\x96\xA0", "\xFE"},
      {"\xE2\x8C\x90", "\xA9"},
      {"a\xC3\xA9z", "a\x82z"},
      // Overlong forms of ASCII and of glyphs.
      {"\xC1\xBF", std::nullopt},
      {"\xC1\x81", std::nullopt},
      {"\xE0\x81\x81", std::nullopt},
      {"\xE0\x83\xA9", std::nullopt},
      {"\xF0\x80\x83\xA9", std::nullopt},
      {"\xF0\x82\x94\x80", std::nullopt},
      // A lead byte whose payload bits differ from a glyph's only in its lowest bit.
      {"\xE3\x95\x94", std::nullopt},
      {"\xC2\xA9", std::nullopt},  // the copyright sign, a neighbour of glyphs
      // Bytes that never start a character, and sequences cut short or broken.
      {"\x80", std::nullopt},
      {"\xBF", std::nullopt},
      {"\xC0\x80", std::nullopt},
      {"\xF5\x80\x80\x80", std::nullopt},
      {"\xFF", std::nullopt},
      {"\xE2\x95", std::nullopt},
      {"\xE2\x95"
       "A",
       std::nullopt},
      {"\xE2\xD5\x94", std::nullopt},
      {"\xE2\x95\xD4", std::nullopt},
      {"\xE2\x95\x14", std::nullopt},
      {"x\xC3", std::nullopt},
      // Surrogates and code points past Unicode.
      {"\xED\xA0\x80", std::nullopt},
      {"\xED\xBF\xBF", std::nullopt},
      {"\xF4\x90\x80\x80", std::nullopt},
  };
  for (const auto& [text, cp437] : cases) {
    EXPECT_EQ(localeToCp437(text), cp437) << testing::PrintToString(std::string(text));
  }
}

// The environment's locale variables, and the LC_CTYPE locale, are put back after each case.
class CharacterLocale : public LocaleText {
 protected:
  static void SetUpTestSuite() {
    // An 8-bit locale of our own: the test machine need not have one installed.
    folder_ =
        std::filesystem::temp_directory_path() / ("tabulon-locales-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const std::string command = "localedef -i en_US -f ISO-8859-1 '" +
                                (folder_ / "xx_XX.ISO-8859-1").string() + "' >/dev/null 2>&1";
    built_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

  void SetUp() override {
    for (const char* name : NAMES) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(NAMES); ++i) {
      if (saved_[i]) {
        setenv(NAMES[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(NAMES[i]);
      }
    }
    LocaleText::TearDown();
  }

  static constexpr const char* NAMES[] = {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};
  static inline std::filesystem::path folder_;
  static inline bool built_ = false;

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(CharacterLocale, PlainAsciiAndUnusableLocalesGiveWayToUtf8AndAnEightBitOneIsKept) {
  ASSERT_TRUE(built_) << "localedef could not make an ISO-8859-1 locale (package locales)";
  struct Case {
    const char* variable;  // nullptr: nothing set
    const char* value;
    bool utf8;
    bool plainAscii;
    std::string cafe;  // "caf\x82" as the chosen locale writes it
    bool ours;         // our own locale, found through LOCPATH
  };
  const Case cases[] = {
      {nullptr, nullptr, true, true, "café", false},
      {"LC_ALL", "C", true, true, "café", false},
      {"LANG", "POSIX", true, true, "café", false},
      {"LC_CTYPE", "C.UTF-8", true, false, "café", false},
      {"LC_ALL", "xx_XX.NOWHERE", true, false, "café", false},
      {"LC_ALL", "xx_XX.ISO-8859-1", false, false, "caf\x82", true},
      {"LANG", "xx_XX.ISO-8859-1", false, false, "caf\x82", true},
  };
  for (const Case& c : cases) {
    for (const char* name : NAMES) unsetenv(name);
    if (c.variable) setenv(c.variable, c.value, 1);
    if (c.ours) setenv("LOCPATH", folder_.c_str(), 1);
    const std::string what = c.variable ? std::string(c.variable) + "=" + c.value : "nothing set";
    // Whatever locale was current before, the environment's decides.
    for (const char* before : {"C", "C.UTF-8"}) {
      use(before);
      EXPECT_EQ(chooseCharacterLocale(), c.utf8) << what << " after " << before;
      EXPECT_EQ(localeIsUtf8(), c.utf8) << what << " after " << before;
      // Under LOCPATH newlocale leaks its search path (the C library's), which the sanitizer
      // build reports; the cases without it cover the test.
      if (!c.ours) {
        EXPECT_EQ(environmentLocaleIsPlainAscii(), c.plainAscii) << what << " after " << before;
      }
      EXPECT_EQ(cp437ToLocale("caf\x82"), c.cafe) << what << " after " << before;
    }
  }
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
  EXPECT_EQ(localeToCp437("\xFF\x80"), "\xFF\x80");
}

}  // namespace
}  // namespace tabulon
