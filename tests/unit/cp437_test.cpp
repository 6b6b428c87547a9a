// The CP437 table: its glyphs, the reverse look-up of typed characters and the ASCII stand-ins.
#include "host/cp437.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(Cp437, EveryHighByteComesBackFromItsGlyph) {
  // Catches a glyph entered twice or in the wrong place: the look-up would find another byte.
  for (int byte = 128; byte < 256; ++byte) {
    auto back = unicodeToCp437(cp437ToUnicode(static_cast<unsigned char>(byte)));
    ASSERT_TRUE(back.has_value()) << byte;
    EXPECT_EQ(*back, byte);
  }
  for (int byte = 32; byte < 127; ++byte) {
    EXPECT_EQ(cp437ToUnicode(static_cast<unsigned char>(byte)), static_cast<char32_t>(byte));
    EXPECT_EQ(unicodeToCp437(static_cast<char32_t>(byte)), byte);
  }
}

TEST(Cp437, GlyphsOfTheSheetScreenAndTheControlCodes) {
  const std::pair<unsigned char, char32_t> glyphs[] = {
      {201, U'╔'}, {205, U'═'}, {187, U'╗'},      {186, U'║'}, {200, U'╚'},
      {188, U'╝'}, {219, U'█'}, {221, U'▌'},      {177, U'▒'}, {191, U'┐'},
      {130, U'é'}, {225, U'ß'}, {255, U'\u00A0'}, {0, U' '},   {1, U'☺'},
      {3, U'♥'},   {13, U'♪'},  {27, U'←'},       {127, U'⌂'}, {31, U'▼'},
  };
  for (const auto& [byte, glyph] : glyphs) EXPECT_EQ(cp437ToUnicode(byte), glyph) << int(byte);
}

TEST(Cp437, TypedCharactersWithoutACodeFindNone) {
  EXPECT_EQ(unicodeToCp437(U'┐'), 191);
  EXPECT_EQ(unicodeToCp437(U'β'), 225);  // the PC's sharp s doubles as beta
  EXPECT_EQ(unicodeToCp437(U'中'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
  // Control-code glyphs and control characters are not typed text.
  EXPECT_EQ(unicodeToCp437(U'☺'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\r'), std::nullopt);
}

TEST(Cp437, ControlCodesAndTheirGlyphsAreNoTypedText) {
  // Typed control characters (NUL, C0, DEL and the C1 range) and the glyphs the PC shows for
  // bytes 0-31 and 127 have no byte of their own: they are keys or nothing, never text.
  for (char32_t control = 0; control < 32; ++control) {
    EXPECT_EQ(unicodeToCp437(control), std::nullopt) << static_cast<uint32_t>(control);
    char32_t glyph = cp437ToUnicode(static_cast<unsigned char>(control));
    if (glyph != U' ') {  // byte 0 shows as a blank, which is the blank's own glyph
      EXPECT_EQ(unicodeToCp437(glyph), std::nullopt) << static_cast<int>(control);
    }
  }
  for (char32_t control = 127; control < 160; ++control) {
    EXPECT_EQ(unicodeToCp437(control), std::nullopt) << static_cast<uint32_t>(control);
  }
  EXPECT_EQ(unicodeToCp437(cp437ToUnicode(127)), std::nullopt);
}

TEST(Cp437, EdgesOfEachRange) {
  struct Case {
    unsigned char byte;
    char32_t glyph;
    char standIn;
  };
  const Case edges[] = {
      {0, U' ', ' '},        {31, U'▼', 'v'},  {32, U' ', ' '},  {126, U'~', '~'},
      {127, U'⌂', '^'},      {128, U'Ç', 'C'}, {129, U'ü', 'u'}, {254, U'■', '#'},
      {255, U'\u00A0', ' '}, {1, U'☺', 'o'},   {176, U'░', '#'},
  };
  for (const auto& [byte, glyph, standIn] : edges) {
    EXPECT_EQ(cp437ToUnicode(byte), glyph) << int(byte);
    EXPECT_EQ(cp437ToAscii(byte), standIn) << int(byte);
  }
  EXPECT_EQ(unicodeToCp437(U'Ç'), 128);
  EXPECT_EQ(unicodeToCp437(U'\u00A0'), 255);
  EXPECT_EQ(unicodeToCp437(U'■'), 254);
}

TEST(Cp437, LookAlikesFindTheByteOfTheGlyphTheyResemble) {
  const std::pair<char32_t, char32_t> lookAlikes[] = {
      {U'\u03B2', U'\u00DF'},  // beta: sharp s
      {U'\u03BC', U'\u00B5'},  // mu: micro sign
      {U'\u2126', U'\u03A9'},  // ohm sign: omega
      {U'\u2211', U'\u03A3'},  // n-ary sum: sigma
      {U'\u2205', U'\u03C6'},  // empty set: phi
      {U'\u03D5', U'\u03C6'},  // phi symbol: phi
      {U'\u2208', U'\u03B5'},  // element of: epsilon
      {U'\u00D8', U'\u03C6'},  // O with stroke: phi
  };
  for (const auto& [typed, glyph] : lookAlikes) {
    ASSERT_TRUE(unicodeToCp437(glyph).has_value()) << static_cast<uint32_t>(glyph);
    EXPECT_EQ(unicodeToCp437(typed), unicodeToCp437(glyph)) << static_cast<uint32_t>(typed);
  }
}

TEST(Cp437, AsciiStandInsArePrintableAndLookAlike) {
  for (int byte = 0; byte < 256; ++byte) {
    char standIn = cp437ToAscii(static_cast<unsigned char>(byte));
    EXPECT_GE(standIn, ' ') << byte;
    EXPECT_LE(standIn, '~') << byte;
  }
  const std::pair<unsigned char, char> standIns[] = {
      {201, '+'}, {205, '-'}, {186, '|'}, {196, '-'}, {179, '|'}, {197, '+'}, {219, '#'},
      {221, '#'}, {176, '#'}, {130, 'e'}, {154, 'U'}, {'A', 'A'}, {255, ' '}, {0, ' '},
  };
  for (const auto& [byte, standIn] : standIns) EXPECT_EQ(cp437ToAscii(byte), standIn) << int(byte);
}

}  // namespace
}  // namespace tabulon
