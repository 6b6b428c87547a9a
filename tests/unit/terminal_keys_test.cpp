// Key decoding of the terminal: bytes as they arrive, whole, split or late, to the keys the PC
// gives; invalid UTF-8 refused one key at a time without losing what follows; and the reading
// side that waits for them.
#include "host/terminal_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "host/terminal_input.h"

namespace tabulon {
namespace {

using std::chrono::milliseconds;

// The expected keys name two kinds of press, characters and scan codes, so equal numbers of
// different kinds do not compare equal. ENTER often follows bad bytes in the tables, to show that
// the next key survives them.
const KeyPress ESC = KeyPress::ofCharacter(keyCodes::ESCAPE);
const KeyPress ENTER = KeyPress::ofCharacter(keyCodes::ENTER);
// REFUSED is expected for bytes that give no character the PC has, UNKNOWN for a whole escape
// sequence that names no key. Both take up their bytes as one key, so the tests can count how many
// pieces the decoder made.
const KeyPress REFUSED = KeyPress::ofScan(scanCodes::UNMAPPED);
const KeyPress UNKNOWN = KeyPress::ofScan(scanCodes::UNKNOWN);

// Bytes that arrive `at` milliseconds after the start; the keys are read just before and after
// the bytes unless `reads` is false. Arrivals without bytes are reads alone.
struct Arrival {
  // Counted from the start of the case, not from the arrival before: pieces at 0, 90 and 180 are
  // 90 ms apart.
  int at;
  std::string bytes;
  // With false, the decoder sees the next bytes without having been asked for keys in between, so
  // it has to judge the gap by the times given to feed alone.
  bool reads = true;
};

// The rows fill this in by position, so utf8 stays last with its default and only the row that
// turns it off names it. The struct does not own `what`: a temporary string passed through c_str()
// lasts just until the end of the call to check.
struct DecoderCase {
  const char* what;
  std::vector<Arrival> arrivals;
  // Also counted from the start. With a delay of 100 ms, a lone Esc at 0 gives no key when this is
  // 99 and gives Esc when it is 100.
  int readUntil;  // the keys are read as the bytes come and once more at this time
  std::vector<KeyPress> keys;
  bool utf8 = true;
};

// Plays one case on a decoder of its own, so bytes held back by one row cannot reach the next.
// Time is passed in as a value and no case sleeps, which makes limits such as 99 against 100 ms
// exact however busy the machine is.
std::vector<KeyPress> decode(const DecoderCase& c, milliseconds delay) {
  KeyDecoder decoder;
  decoder.setUtf8(c.utf8);
  decoder.setEscapeDelay(delay);
  auto start = KeyDecoder::Clock::time_point{} + std::chrono::hours(1);
  std::vector<KeyPress> keys;
  // Asks until the decoder has nothing more to give at that time, since one arrival can hold
  // several keys.
  auto readAt = [&](int at) {
    while (auto key = decoder.next(start + milliseconds(at))) keys.push_back(*key);
  };
  for (const Arrival& arrival : c.arrivals) {
    // The read before the bytes comes first on purpose: it lets a held Esc run out at this very
    // time before its possible continuation is fed. Swapping the two steps would leave the delay
    // to feed in every row.
    if (arrival.reads) readAt(arrival.at);
    if (!arrival.bytes.empty()) decoder.feed(arrival.bytes, start + milliseconds(arrival.at));
    if (arrival.reads) readAt(arrival.at);
  }
  // For rows whose arrivals do not read, this is the only read, so all their keys come from here.
  readAt(c.readUntil);
  return keys;
}

// Codes are printed as numbers because many are control characters: Ctrl+C shows as c3, while the
// scan code 3 of Ctrl+@ shows as x3.
std::string describe(const std::vector<KeyPress>& keys) {
  std::string text;
  for (const KeyPress& key : keys) {
    text += (key.extended ? "x" : "c") + std::to_string(key.code) + " ";
  }
  return text;
}

// Compares the whole list, so a surplus key fails as surely as a lost one. A failed row does not
// stop the rows after it. Rows that use the default delay count on its being 100 ms; changing that
// constant means changing their times.
void check(const std::vector<DecoderCase>& cases, milliseconds delay = DEFAULT_ESCAPE_DELAY) {
  for (const DecoderCase& c : cases) {
    std::vector<KeyPress> keys = decode(c, delay);
    EXPECT_EQ(keys, c.keys) << c.what << ": got " << describe(keys);
  }
}

// The delay runs anew from the latest bytes, not from the Esc: Left in three pieces takes 180 ms
// in all, yet each gap is 90 ms, below the limit of 100. Once the delay has passed, the held bytes
// are handed out as single keys and a late rest is plain typing.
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

// The text must be a number from end to end: "25ms" is not read as 25 but gives the default. Zero
// is a value of its own and does not mean unset.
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

// An unfinished character is held like an unfinished escape sequence and refused when the delay
// runs out. The Latin-1 byte E9 would open a three-byte character in UTF-8, so the Enter after it
// breaks it off: one refusal, and the Enter is kept. The literal for 0xFF is split before the "a",
// which would otherwise be read as another hex digit.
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

// DEL and Ctrl+H both end up as Backspace, so a program cannot tell them apart. NUL is built with
// a length, as a plain literal would give an empty string. It yields scan code 3 and Ctrl+C
// character 3: same number, different kind.
TEST(KeyDecoder, ControlCharacters) {
  check({
      {"DEL", {{0, "\x7F"}}, 0, {KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"Ctrl+H", {{0, "\x08"}}, 0, {KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"NUL, Ctrl+@ with the PC's scan code 3",
       {{0, std::string(1, '\0')}},
       0,
       {KeyPress::ofScan(3)}},
      {"Ctrl+C", {{0, "\x03"}}, 0, {KeyPress::ofCharacter(3)}},
      {"Ctrl+G", {{0, "\x07"}}, 0, {KeyPress::ofCharacter(7)}},
      {"Tab", {{0, "\t"}}, 0, {KeyPress::ofCharacter(keyCodes::TAB)}},
  });
}

// Each row: bytes followed by Enter, and the keys before the Enter. A character with no CP437
// code is one refused key; a byte that breaks a character refuses the bytes before it as one key
// and starts afresh.
TEST(KeyDecoder, Utf8BoundaryTable) {
  // Here `keys` leaves out the Enter, which the loop below adds.
  struct Row {
    const char* what;
    std::string bytes;
    std::vector<KeyPress> keys;
  };
  const KeyPress R = REFUSED;
  auto character = [](int code) { return KeyPress::ofCharacter(static_cast<unsigned char>(code)); };
  // The number of refusals shows where the decoder starts afresh. E2 94 C0 gives two: E2 94 is a
  // good beginning that C0 breaks, and C0 cannot begin anything. ED A0 80 gives three: A0 may not
  // follow ED, so ED falls alone, then A0 and 80 are each stray. A valid character without a CP437
  // code, such as C2 80, gives just one.
  const Row rows[] = {
      {"C0 never starts a character", "\xC0\x80", {R, R}},
      {"C1 never starts a character", "\xC1\xBF", {R, R}},
      {"overlong slash in two bytes", "\xC0\xAF", {R, R}},
      {"overlong slash in three bytes", "\xE0\x80\xAF", {R, R, R}},
      {"overlong slash in four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}},
      {"C2 80, the first two-byte character", "\xC2\x80", {R}},
      {"C2 A0, no-break space", "\xC2\xA0", {character(255)}},
      {"C2 then a byte below 80", "\xC2\x7E", {R, character('~')}},
      {"C2 then C0", "\xC2\xC0", {R, R}},
      {"C2 then 7F", "\xC2\x7F", {R, KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"DF BF, the last two-byte character", "\xDF\xBF", {R}},
      {"E0 80 is overlong", "\xE0\x80\x80", {R, R, R}},
      {"E0 9F is overlong", "\xE0\x9F\xBF", {R, R, R}},
      {"E0 A0 80, the first three-byte character", "\xE0\xA0\x80", {R}},
      {"E0 BF BF, the last with E0", "\xE0\xBF\xBF", {R}},
      {"E0 then C0", "\xE0\xC0\x80", {R, R, R}},
      {"E1 then C0", "\xE1\xC0\x80", {R, R, R}},
      {"E1 80 80", "\xE1\x80\x80", {R}},
      {"EC BF BF", "\xEC\xBF\xBF", {R}},
      {"ED 9F BF, the last below the surrogates", "\xED\x9F\xBF", {R}},
      {"ED 80 80, the first with ED", "\xED\x80\x80", {R}},
      {"ED then 7F", "\xED\x7F", {R, KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"ED A0 80, the first surrogate", "\xED\xA0\x80", {R, R, R}},
      {"ED BF BF, the last surrogate", "\xED\xBF\xBF", {R, R, R}},
      {"E1 then 7F", "\xE1\x7F", {R, KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"EE 80 80, after the surrogates", "\xEE\x80\x80", {R}},
      {"EF BF BF, the last three-byte character", "\xEF\xBF\xBF", {R}},
      {"a box line to its CP437 code", "\xE2\x94\x80", {character(0xC4)}},
      {"the full block", "\xE2\x96\x88", {character(0xDB)}},
      {"peseta sign", "\xE2\x82\xA7", {character(0x9E)}},
      {"a third byte that breaks the character", "\xE2\x94\x41", {R, character('A')}},
      {"a third byte of 7F", "\xE2\x94\x7F", {R, KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"a third byte of C0", "\xE2\x94\xC0", {R, R}},
      {"F0 80 is overlong", "\xF0\x80\x80\x80", {R, R, R, R}},
      {"F0 8F is overlong", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
      {"F0 90 80 80, the first four-byte character", "\xF0\x90\x80\x80", {R}},
      {"F0 BF BF BF, the last with F0", "\xF0\xBF\xBF\xBF", {R}},
      {"F0 then C0", "\xF0\xC0\x80\x80", {R, R, R, R}},
      {"F1 80 80 80", "\xF1\x80\x80\x80", {R}},
      {"F3 80 80 80", "\xF3\x80\x80\x80", {R}},
      {"F3 then 7F", "\xF3\x7F", {R, KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"F4 80 80 80, the first with F4", "\xF4\x80\x80\x80", {R}},
      {"F4 then 7F", "\xF4\x7F", {R, KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"F3 BF BF BF", "\xF3\xBF\xBF\xBF", {R}},
      {"F4 8F BF BF, the last character", "\xF4\x8F\xBF\xBF", {R}},
      {"F4 90 is above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"F1 then C0", "\xF1\xC0", {R, R}},
      {"a fourth byte that breaks the character", "\xF0\x9F\x98\x41", {R, character('A')}},
      {"F5 never starts a character", "\xF5\x80\x80\x80", {R, R, R, R}},
      {"F8 never starts a character", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
      {"FE and FF never start a character", "\xFE\xFF", {R, R}},
      {"a continuation byte alone", "\xBF", {R}},
  };
  // The added Enter catches a decoder that swallows the byte after a bad one.
  for (const Row& row : rows) {
    std::vector<KeyPress> keys = row.keys;
    keys.push_back(ENTER);
    check({{row.what, {{0, row.bytes + "\r"}}, 0, keys}});
    // A whole character is decided as soon as its last byte is in.
    if (row.keys.size() == 1) check({{row.what, {{0, row.bytes}}, 0, row.keys}});
  }
}

// Every final byte from @ to ~ after CSI, bare and with parameters: one key, and the letter after
// it arrives as typed. Only the cursor keys' finals are known without parameters.
TEST(KeyDecoder, ControlSequencesWithEveryFinalByte) {
  // These finals give their key only when bare: ESC [ A is Up, but ESC [ 2;3 A is expected as
  // unknown below.
  const std::map<char, KeyPress> known = {
      {'A', KeyPress::ofScan(scanCodes::UP)},    {'B', KeyPress::ofScan(scanCodes::DOWN)},
      {'C', KeyPress::ofScan(scanCodes::RIGHT)}, {'D', KeyPress::ofScan(scanCodes::LEFT)},
      {'H', KeyPress::ofScan(scanCodes::HOME)},  {'F', KeyPress::ofScan(scanCodes::END)},
  };
  const KeyPress a = KeyPress::ofCharacter('a');
  // The range includes '[' itself, which also opens the Linux console's function keys. ESC [ [
  // must therefore wait for one more byte: with A it is F1, with the "a" used here it is an
  // unknown key followed by a typed letter.
  for (int final = '@'; final <= '~'; ++final) {
    auto f = static_cast<char>(final);
    auto found = known.find(f);
    KeyPress bare = found != known.end() ? found->second : UNKNOWN;
    std::string name = std::string("CSI ") + f;
    // The trailing "a" shows that a sequence takes its final byte and nothing beyond it. In the
    // split row the parameters are cut in the middle, so the first part has to be kept as it is
    // until the rest comes.
    check({{name.c_str(), {{0, std::string("\033[") + f + "a"}}, 0, {bare, a}},
           {(name + " with parameters").c_str(),
            {{0, std::string("\033[2;3") + f + "a"}},
            0,
            {UNKNOWN, a}},
           {(name + " split").c_str(),
            {{0, "\033[2;"}, {50, std::string("3") + f + "a"}},
            50,
            {UNKNOWN, a}}});
  }
  // Bytes from space to ? continue a sequence and those from @ to ~ end it. Anything else, such as
  // Enter, DEL or 1F, shows that it was no sequence: the held bytes come out one by one as typed
  // keys, at once and without waiting for the delay. Space (20) is held while 1F, one below it, is
  // not, which pins the lower edge.
  check({
      {"private and intermediate bytes", {{0, "\033[?25 ha"}}, 0, {UNKNOWN, a}},
      {"a control byte ends no sequence",
       {{0, "\033[1\ra"}},
       0,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter('1'), ENTER, a}},
      {"DEL ends no sequence",
       {{0, "\033[\x7F"}},
       0,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter(keyCodes::BACKSPACE)}},
      {"a unit separator ends no sequence",
       {{0,
         "\033[\x1F"
         "a"}},
       0,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter(0x1F), a}},
      {"a unit separator is decided at once",
       {{0, "\033[\x1F"}},
       0,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter(0x1F)}},
      {"CSI and a space held for its final", {{0, "\033[ "}, {50, "q"}}, 50, {UNKNOWN}},
      {"CSI and a question mark held for the rest", {{0, "\033[?"}, {50, "25h"}}, 50, {UNKNOWN}},
      {"CSI held until the delay", {{0, "\033[12"}}, 99, {}},
      {"CSI cut short by the delay",
       {{0, "\033[12"}},
       100,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter('1'), KeyPress::ofCharacter('2')}},
  });
}

// After ESC O one byte normally decides. The 5 is held, since ESC O 5 D is Ctrl+Left; when x
// follows instead, ESC O 5 becomes one unknown key and the x is typed. A 7 begins no known key and
// is decided without waiting.
TEST(KeyDecoder, UnknownSingleShiftSequences) {
  const KeyPress a = KeyPress::ofCharacter('a');
  check({
      {"SS3 e", {{0, "\033Oea"}}, 0, {UNKNOWN, a}},
      {"SS3 Z", {{0, "\033OZa"}}, 0, {UNKNOWN, a}},
      {"SS3 and a digit that starts no known key", {{0, "\033O7a"}}, 0, {UNKNOWN, a}},
      {"SS3 5 and an unknown final",
       {{0, "\033O5xa"}},
       0,
       {UNKNOWN, KeyPress::ofCharacter('x'), a}},
      {"SS3 split", {{0, "\033O"}, {40, "ea"}}, 40, {UNKNOWN, a}},
      {"SS3 and one byte is decided at once", {{0, "\033Oe"}}, 0, {UNKNOWN}},
      {"SS3 5 D split after the 5",
       {{0, "\033O5"}, {40, "D"}},
       40,
       {KeyPress::ofScan(scanCodes::CTRL_LEFT)}},
      {"the console's F1 split after its second [",
       {{0, "\033[["}, {40, "A"}},
       40,
       {KeyPress::ofScan(scanCodes::F1)}},
      {"SS3 alone after the delay", {{0, "\033O"}}, 100, {ESC, KeyPress::ofCharacter('O')}},
  });
}

// Pieces join only when the gap is shorter than the delay; a gap of exactly 100 ms already
// separates them, whether or not the keys were read meanwhile. Reads before that time must leave
// the held Esc untouched. A second Esc releases the first as a key and may begin a sequence
// itself.
TEST(KeyDecoder, EscapeAndItsSequenceInSeparateReads) {
  const KeyPress up = KeyPress::ofScan(scanCodes::UP);
  check({
      {"no read in between", {{0, "\033", false}, {30, "[A", false}}, 30, {up}},
      {"a read in between", {{0, "\033"}, {50, ""}, {80, "[A"}}, 80, {up}},
      {"a read in between, in three pieces",
       {{0, "\033"}, {20, ""}, {40, "["}, {60, ""}, {80, "A"}},
       80,
       {up}},
      {"a read at the delay decides the Esc",
       {{0, "\033"}, {100, ""}, {100, "[A"}},
       100,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter('A')}},
      {"the rest just at the delay, no read in between",
       {{0, "\033", false}, {100, "[A", false}},
       100,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter('A')}},
      {"late, no read in between",
       {{0, "\033", false}, {150, "[A", false}},
       150,
       {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter('A')}},
      {"Esc, then Esc and its sequence", {{0, "\033"}, {30, "\033[A"}}, 30, {ESC, up}},
      {"Ctrl+Right in two reads without a read between",
       {{0, "\033[1", false}, {10, ";5C", false}},
       10,
       {KeyPress::ofScan(scanCodes::CTRL_RIGHT)}},
  });
}

// The longest delay accepted is 10000 ms, that value included. Larger numbers, even ones too long
// for an integer, give the default and are not cut down to the limit.
TEST(KeyDecoder, EscapeDelayAtItsBounds) {
  EXPECT_EQ(escapeDelayFrom("10000"), milliseconds(10000));
  EXPECT_EQ(escapeDelayFrom("10001"), DEFAULT_ESCAPE_DELAY);
  EXPECT_EQ(escapeDelayFrom("1"), milliseconds(1));
  EXPECT_EQ(escapeDelayFrom("99999999999999999999"), DEFAULT_ESCAPE_DELAY);

  const KeyPress up = KeyPress::ofScan(scanCodes::UP);
  // What the bytes of Up become when the delay has separated the Esc from the rest.
  const std::vector<KeyPress> apart = {ESC, KeyPress::ofCharacter('['), KeyPress::ofCharacter('A')};
  // Even with no delay, bytes fed together stay one key, because the whole sequence is there
  // before the first read.
  check({{"no delay: a whole read is one key", {{0, "\033[A"}}, 0, {up}},
         {"no delay: Esc decided at once", {{0, "\033"}}, 0, {ESC}},
         {"no delay: a split read is apart", {{0, "\033"}, {1, "[A"}}, 1, apart}},
        milliseconds(0));
  // The first row feeds two pieces at the same time with a read between them. No time has passed,
  // so a delay of 1 ms still joins them, where a delay of 0 would already have released the Esc.
  check({{"1 ms: split at once is one key", {{0, "\033", false}, {0, "[A"}}, 0, {up}},
         {"1 ms: split 1 ms apart", {{0, "\033"}, {1, "[A"}}, 1, apart}},
        milliseconds(1));
  check({{"longest: 9999 ms apart", {{0, "\033"}, {9999, "[A"}}, 9999, {up}},
         {"longest: Esc after 10000 ms", {{0, "\033"}}, 10000, {ESC}}},
        milliseconds(10000));
}

// The reading side on a pipe: an Esc and the rest of its sequence in two reads with a wait in
// between, an Esc left alone past the delay, keys taken out of order, and a writer that leaves.
TEST(TerminalInput, ReadsSplitSequencesAndNoticesTheEnd) {
  // Unlike the decoder tests, this one runs on the real clock. The bytes are written before each
  // wait, so a wait of 0 ms finds them already in the pipe.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  TerminalInput input(ends[0]);
  // A failed ASSERT leaves only this lambda, not the test.
  auto send = [&](std::string_view bytes) {
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };

  send("\033");
  // INPUT tells that bytes came, not that a key is ready; callers have to ask for the key
  // separately.
  EXPECT_EQ(input.wait(milliseconds(0)), TerminalInput::Wake::INPUT);
  EXPECT_FALSE(input.hasKey()) << "the Esc waits for the rest of its sequence";
  // While an Esc is held there is a time at which it will be decided, and a caller can limit its
  // next wait by it. Once the key is complete that time is gone.
  EXPECT_TRUE(input.decisionTime().has_value());
  send("[A");
  EXPECT_EQ(input.wait(milliseconds(0)), TerminalInput::Wake::INPUT);
  EXPECT_EQ(input.takeKey(), KeyPress::ofScan(scanCodes::UP));
  EXPECT_FALSE(input.decisionTime().has_value());

  send("\033");
  input.wait(milliseconds(0));
  // Nothing more comes: a wait past the delay decides the Esc alone.
  EXPECT_EQ(input.wait(DEFAULT_ESCAPE_DELAY + milliseconds(50)), TerminalInput::Wake::TIME_OUT);
  // The wait ended as TIME_OUT and yet there is a key, because the passing of time alone made it.
  // A caller that looks for keys only after INPUT would miss this Esc.
  EXPECT_EQ(input.takeKey(), ESC);

  send("a\033[6~b");
  input.wait(milliseconds(0));
  // Takes the key out of the middle of the queue. The second call finds no other Page Down and
  // must leave "a" and "b" in their order.
  EXPECT_TRUE(input.take(KeyPress::ofScan(scanCodes::PAGE_DOWN)));
  EXPECT_FALSE(input.take(KeyPress::ofScan(scanCodes::PAGE_DOWN)));
  EXPECT_EQ(input.takeKey(), KeyPress::ofCharacter('a'));
  EXPECT_EQ(input.takeKey(), KeyPress::ofCharacter('b'));
  EXPECT_FALSE(input.takeKey().has_value());

  // Closing the only write end makes the next read meet the end of the input. That is reported by
  // an exception, not by a Wake value, so the failure inside the try is reached only if wait
  // returns normally.
  close(ends[1]);
  try {
    input.wait(milliseconds(100));
    ADD_FAILURE() << "the end of the input went unnoticed";
  } catch (const EndRequest& end) {
    EXPECT_EQ(end.cause, EndRequest::Cause::HANG_UP);
  }
  close(ends[0]);
}

// The function keys as xterm, rxvt and the Linux console send them: F1 to F10 by their scan
// codes, F11 and F12 by theirs.
TEST(KeyDecoder, FunctionKeys) {
  // The number is the distance from F1, so the test relies on the scan codes of F1 to F10 being
  // consecutive. The parameters are not: F5 is 15 and F6 is 17, so they are listed rather than
  // computed.
  const std::vector<std::pair<std::vector<std::string>, int>> keys = {
      {{"\033OP", "\033[11~", "\033[[A"}, 0},
      {{"\033OQ", "\033[12~", "\033[[B"}, 1},
      {{"\033OR", "\033[13~", "\033[[C"}, 2},
      {{"\033OS", "\033[14~", "\033[[D"}, 3},
      {{"\033[15~", "\033[[E"}, 4},
      {{"\033[17~"}, 5},
      {{"\033[18~"}, 6},
      {{"\033[19~"}, 7},
      {{"\033[20~"}, 8},
      {{"\033[21~"}, 9},
  };
  for (const auto& [sequences, number] : keys) {
    for (const std::string& bytes : sequences) {
      std::string what = "F" + std::to_string(number + 1);
      check({{what.c_str(), {{0, bytes}}, 0, {KeyPress::ofScan(scanCodes::F1 + number)}}});
    }
  }
  // F11 and F12 have constants of their own and are checked apart, as counting on from F1 is not
  // used for them.
  check({{"F11", {{0, "\033[23~"}}, 0, {KeyPress::ofScan(extraScanCodes::F11)}},
         {"F12", {{0, "\033[24~"}}, 0, {KeyPress::ofScan(extraScanCodes::F12)}}});
}

}  // namespace
}  // namespace tabulon
