/*
 * Checks how raw terminal bytes become the keys a PC keyboard would report, each a character with
 * a scan code. Some tests send whole buffers through DecodeBuffer, by way of Keys, and compare the
 * result with a table. Others drive a KeyDecoder step by step: Feed adds bytes with the time they
 * came, Next takes out one finished input or nothing, and Deadline tells when an unfinished escape
 * is decided. The times are plain nanosecond counts chosen by the tests, so no real clock is
 * involved. SetAwaitingCursorReport changes what some sequences mean and has to be set before they
 * are decoded.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velqua {
namespace {

// The span points into the text and copies nothing, so the text has to outlive it.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Decodes the text as one complete input, with nothing to follow, so a trailing ESC [ is settled
// at once as Alt+[. Any input that is not a key fails the calling test.
std::vector<PcKey> Keys(std::string_view text, KeyDecoderOptions options = {}) {
  std::vector<PcKey> keys;
  for (const DecodedInput& input : DecodeBuffer(Bytes(text), options)) {
    EXPECT_EQ(input.kind, DecodedInput::Kind::Key);
    keys.push_back(input.key);
  }
  return keys;
}

// Prints both parts as numbers, since many characters here are control codes: {'a', 30} becomes
// "(97,30)". An empty list becomes "nothing", so that a failure message never shows a blank side.
std::string Show(const std::vector<PcKey>& keys) {
  std::string text;
  for (const PcKey& key : keys) {
    text += "(" + std::to_string(key.character) + "," + std::to_string(key.scan) + ")";
  }
  return text.empty() ? "nothing" : text;
}

// A key without a character of its own has character 0 and is told apart by its scan code alone,
// as F1 is {0, 59}.
constexpr PcKey Extended(std::uint8_t scan) {
  return {0, scan};
}

struct Case {
  const char* name;
  // A view with its own length, because the Ctrl+2 row is a single NUL byte, which would end a
  // plain C string before it began.
  std::string_view bytes;
  std::vector<PcKey> keys;
};

// What each family of terminals sends (infocmp -1, tmux send-keys) and the
// key a PC would have reported for it.
const std::vector<Case> kCases = {
    // xterm, VTE, kitty, alacritty
    {"xterm F1 (SS3)", "\x1bOP", {Extended(59)}},
    {"xterm F2", "\x1bOQ", {Extended(60)}},
    {"xterm F3", "\x1bOR", {Extended(61)}},
    {"xterm F4", "\x1bOS", {Extended(62)}},
    {"xterm F5", "\x1b[15~", {Extended(63)}},
    {"xterm F6", "\x1b[17~", {Extended(64)}},
    {"xterm F7", "\x1b[18~", {Extended(65)}},
    {"xterm F8", "\x1b[19~", {Extended(66)}},
    {"xterm F9", "\x1b[20~", {Extended(67)}},
    {"xterm F10", "\x1b[21~", {Extended(68)}},
    {"xterm F11", "\x1b[23~", {Extended(133)}},
    {"xterm F12", "\x1b[24~", {Extended(134)}},
    {"xterm Up", "\x1b[A", {Extended(72)}},
    {"xterm Down", "\x1b[B", {Extended(80)}},
    {"xterm Right", "\x1b[C", {Extended(77)}},
    {"xterm Left", "\x1b[D", {Extended(75)}},
    {"xterm Up in application mode", "\x1bOA", {Extended(72)}},
    {"xterm Left in application mode", "\x1bOD", {Extended(75)}},
    {"xterm Home", "\x1b[H", {Extended(71)}},
    {"xterm End", "\x1b[F", {Extended(79)}},
    {"xterm Home in application mode", "\x1bOH", {Extended(71)}},
    {"xterm End in application mode", "\x1bOF", {Extended(79)}},
    {"xterm Insert", "\x1b[2~", {Extended(82)}},
    {"xterm Delete", "\x1b[3~", {Extended(83)}},
    {"xterm PgUp", "\x1b[5~", {Extended(73)}},
    {"xterm PgDn", "\x1b[6~", {Extended(81)}},
    {"xterm Shift+Tab", "\x1b[Z", {Extended(15)}},
    {"xterm Shift+F1", "\x1b[1;2P", {Extended(84)}},
    {"xterm Shift+F3", "\x1b[1;2R", {Extended(86)}},
    {"xterm Shift+F5", "\x1b[15;2~", {Extended(88)}},
    {"xterm Shift+F10", "\x1b[21;2~", {Extended(93)}},
    {"xterm Shift+F11", "\x1b[23;2~", {Extended(135)}},
    {"xterm Shift+F12", "\x1b[24;2~", {Extended(136)}},
    {"xterm Ctrl+F1", "\x1b[1;5P", {Extended(94)}},
    {"xterm Ctrl+F10", "\x1b[21;5~", {Extended(103)}},
    {"xterm Ctrl+F11", "\x1b[23;5~", {Extended(137)}},
    {"xterm Ctrl+F12", "\x1b[24;5~", {Extended(138)}},
    {"xterm Alt+F1", "\x1b[1;3P", {Extended(104)}},
    {"xterm Alt+F2", "\x1b[1;3Q", {Extended(105)}},
    {"xterm Alt+F10", "\x1b[21;3~", {Extended(113)}},
    {"xterm Alt+F11", "\x1b[23;3~", {Extended(139)}},
    {"xterm Alt+F12", "\x1b[24;3~", {Extended(140)}},
    {"xterm Shift+Alt+F1: Alt wins", "\x1b[1;4P", {Extended(104)}},
    {"xterm Ctrl+Shift+F1: Ctrl wins", "\x1b[1;6P", {Extended(94)}},
    {"xterm Meta+F1 counts as Alt", "\x1b[1;9P", {Extended(104)}},
    {"xterm Ctrl+Left", "\x1b[1;5D", {Extended(115)}},
    {"xterm Ctrl+Right", "\x1b[1;5C", {Extended(116)}},
    {"xterm Ctrl+End", "\x1b[1;5F", {Extended(117)}},
    {"xterm Ctrl+Home", "\x1b[1;5H", {Extended(119)}},
    {"xterm Ctrl+PgDn", "\x1b[6;5~", {Extended(118)}},
    {"xterm Ctrl+PgUp", "\x1b[5;5~", {Extended(132)}},
    {"xterm Ctrl+Up (not reported by the poll)", "\x1b[1;5A", {Extended(141)}},
    {"xterm Ctrl+Down", "\x1b[1;5B", {Extended(145)}},
    {"xterm Ctrl+Insert", "\x1b[2;5~", {Extended(146)}},
    {"xterm Ctrl+Delete", "\x1b[3;5~", {Extended(147)}},
    {"xterm Shift+Up is Up", "\x1b[1;2A", {Extended(72)}},
    {"xterm Shift+Home is Home", "\x1b[1;2H", {Extended(71)}},
    {"xterm Shift+Delete is Delete", "\x1b[3;2~", {Extended(83)}},
    {"xterm Alt+Up", "\x1b[1;3A", {Extended(152)}},
    {"xterm Alt+Home", "\x1b[1;3H", {Extended(151)}},
    {"xterm Alt+PgDn", "\x1b[6;3~", {Extended(161)}},
    {"xterm Ctrl+Alt+Up: Alt wins", "\x1b[1;7A", {Extended(152)}},
    {"old xterm SS3 modifier", "\x1bO2P", {Extended(84)}},
    {"xterm keypad 0 in application mode", "\x1bOp", {{'0', 82}}},
    {"xterm keypad Enter in application mode", "\x1bOM", {{13, 28}}},
    {"xterm keypad minus in application mode", "\x1bOm", {{'-', 74}}},
    {"xterm modifyOtherKeys Ctrl+a", "\x1b[27;5;97~", {{1, 30}}},
    {"xterm modifyOtherKeys Alt+a", "\x1b[27;3;97~", {Extended(30)}},
    {"xterm modifyOtherKeys Shift+Tab", "\x1b[27;2;9~", {Extended(15)}},
    {"xterm modifyOtherKeys Ctrl+Enter", "\x1b[27;5;13~", {{10, 28}}},
    {"CSI u Ctrl+a", "\x1b[97;5u", {{1, 30}}},
    {"CSI u Shift+a", "\x1b[97;2u", {{'A', 30}}},
    {"CSI u Alt+Enter", "\x1b[13;3u", {Extended(28)}},
    {"CSI u Escape", "\x1b[27u", {{27, 1}}},
    // tmux and screen
    {"tmux Home", "\x1b[1~", {Extended(71)}},
    {"tmux End", "\x1b[4~", {Extended(79)}},
    {"tmux Alt+Enter", "\x1b\r", {Extended(28)}},
    {"tmux Ctrl+Alt+Up", "\x1b[1;7A", {Extended(152)}},
    {"tmux Shift+Alt+F1", "\x1b[1;4P", {Extended(104)}},
    // Linux console
    {"linux F1", "\x1b[[A", {Extended(59)}},
    {"linux F2", "\x1b[[B", {Extended(60)}},
    {"linux F3", "\x1b[[C", {Extended(61)}},
    {"linux F4", "\x1b[[D", {Extended(62)}},
    {"linux F5", "\x1b[[E", {Extended(63)}},
    {"linux Shift+F3 (F13)", "\x1b[25~", {Extended(86)}},
    {"linux Shift+F4 (F14)", "\x1b[26~", {Extended(87)}},
    {"linux Shift+F5 (F15)", "\x1b[28~", {Extended(88)}},
    {"linux Shift+F10 (F20)", "\x1b[34~", {Extended(93)}},
    {"linux Shift+Tab", "\x1b\t", {Extended(15)}},
    {"linux unknown F-form", "\x1b[[Zq", {{'q', 16}}},
    // rxvt
    {"rxvt F1", "\x1b[11~", {Extended(59)}},
    {"rxvt F2", "\x1b[12~", {Extended(60)}},
    {"rxvt F3", "\x1b[13~", {Extended(61)}},
    {"rxvt F4", "\x1b[14~", {Extended(62)}},
    {"rxvt Home", "\x1b[7~", {Extended(71)}},
    {"rxvt End", "\x1b[8~", {Extended(79)}},
    {"rxvt Shift+Up", "\x1b[a", {Extended(72)}},
    {"rxvt Shift+Left", "\x1b[d", {Extended(75)}},
    {"rxvt Ctrl+Up", "\x1bOa", {Extended(141)}},
    {"rxvt Ctrl+Left", "\x1bOd", {Extended(115)}},
    {"rxvt Ctrl+Right", "\x1bOc", {Extended(116)}},
    {"rxvt Shift+Delete", "\x1b[3$", {Extended(83)}},
    {"rxvt Shift+End", "\x1b[8$", {Extended(79)}},
    {"rxvt Ctrl+Home", "\x1b[7^", {Extended(119)}},
    {"rxvt Ctrl+End", "\x1b[8^", {Extended(117)}},
    {"rxvt Ctrl+PgUp", "\x1b[5^", {Extended(132)}},
    {"rxvt Ctrl+F1", "\x1b[11^", {Extended(94)}},
    {"rxvt Ctrl+F12", "\x1b[24^", {Extended(138)}},
    {"rxvt Shift+F11", "\x1b[23$", {Extended(135)}},
    {"rxvt Shift+F12", "\x1b[24$", {Extended(136)}},
    {"rxvt Ctrl+Shift+F3: Ctrl wins", "\x1b[25^", {Extended(96)}},
    {"rxvt Ctrl+Shift+F12", "\x1b[24@", {Extended(138)}},
    {"rxvt Alt+Up", "\x1b\x1b[A", {Extended(152)}},
    {"rxvt Alt+F1", "\x1b\x1b[11~", {Extended(104)}},
    {"rxvt Alt+Ctrl+Up", "\x1b\x1bOa", {Extended(152)}},
    // Alt as an ESC in front
    {"Alt+a",
     "\x1b"
     "a",
     {Extended(30)}},
    {"Alt+z", "\x1bz", {Extended(44)}},
    {"Alt+A (with Shift)",
     "\x1b"
     "A",
     {Extended(30)}},
    {"Alt+1",
     "\x1b"
     "1",
     {Extended(120)}},
    {"Alt+9",
     "\x1b"
     "9",
     {Extended(128)}},
    {"Alt+0",
     "\x1b"
     "0",
     {Extended(129)}},
    {"Alt+minus", "\x1b-", {Extended(130)}},
    {"Alt+equals", "\x1b=", {Extended(131)}},
    {"Alt+! is Alt+1", "\x1b!", {Extended(120)}},
    {"Alt+Backspace", "\x1b\x7f", {Extended(14)}},
    {"Alt+Esc", "\x1b\x1b", {Extended(1)}},
    {"Alt+Ctrl+a", "\x1b\x01", {Extended(30)}},
    {"Alt+space", "\x1b ", {{32, 57}}},
    {"Alt+[ once nothing follows", "\x1b[", {Extended(26)}},
    {"Alt+O once nothing follows", "\x1bO", {Extended(24)}},
    {"Alt with a character the PC keyboard lacks", "\x1b\xc3\xa9x", {{'x', 45}}},
    // Plain and control characters
    {"a", "a", {{'a', 30}}},
    {"A", "A", {{'A', 30}}},
    {"space", " ", {{32, 57}}},
    {"less-than", "<", {{'<', 51}}},
    {"Enter", "\r", {{13, 28}}},
    {"Tab", "\t", {{9, 15}}},
    {"Backspace (DEL)", "\x7f", {{8, 14}}},
    {"Backspace (BS)", "\x08", {{8, 14}}},
    {"Ctrl+2 (NUL)", std::string_view("\0", 1), {{0, 3}}},
    {"Ctrl+A", "\x01", {{1, 30}}},
    {"Ctrl+C", "\x03", {{3, 46}}},
    {"Ctrl+Q", "\x11", {{17, 16}}},
    {"Ctrl+S", "\x13", {{19, 31}}},
    {"Ctrl+Z", "\x1a", {{26, 44}}},
    {"Ctrl+backslash", "\x1c", {{28, 43}}},
    {"several keys in one read", "ab\x1b[A\r", {{'a', 30}, {'b', 48}, Extended(72), {13, 28}}},
    // UTF-8 input
    {"UTF-8 e acute", "\xc3\xa9", {{0x82, 0}}},
    {"UTF-8 light shade", "\xe2\x96\x91", {{0xB0, 0}}},
    {"UTF-8 smiley glyph", "\xe2\x98\xba", {{0x01, 0}}},
    {"UTF-8 no-break space", "\xc2\xa0", {{0xFF, 0}}},
    {"UTF-8 character the PC set lacks (euro)", "\xe2\x82\xacx", {{'x', 45}}},
    {"UTF-8 four-byte character the PC set lacks", "\xf0\x9f\x98\x80x", {{'x', 45}}},
    {"UTF-8 stray continuation byte", "\x80x", {{'x', 45}}},
    {"UTF-8 lead byte without its rest", "\xc3x", {{'x', 45}}},
    {"UTF-8 overlong form", "\xe0\x80\xafx", {{'x', 45}}},
    {"UTF-8 cut off at the end", "\xe2\x96", {}},
    // Sequences that are no key
    {"unknown tilde number", "\x1b[99~x", {{'x', 45}}},
    {"unknown final", "\x1b[1;5Yx", {{'x', 45}}},
    {"device attributes reply", "\x1b[?1;2cx", {{'x', 45}}},
    {"focus in", "\x1b[Ix", {{'x', 45}}},
    {"bracketed paste markers", "\x1b[200~hi\x1b[201~", {{'h', 35}, {'i', 23}}},
    {"X10 mouse report", "\x1b[M !!a", {{'a', 30}}},
    {"SGR mouse report", "\x1b[<0;10;5Ma", {{'a', 30}}},
    {"cursor report when none is awaited is Shift+F3", "\x1b[1;2R", {Extended(86)}},
    {"incomplete CSI at the end", "\x1b[1;", {}},
    {"control byte inside a sequence", "\x1b[1\x03", {{3, 46}}},
    {"overlong sequence dropped to its final byte",
     "\x1b[111111111111111111111111111111111111111111111111111111~x",
     {{'x', 45}}},
};

// The modifier number in a sequence is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 6 is
// Shift+Ctrl and gives the Ctrl key, while 7 is Alt+Ctrl and gives the Alt key. For F1 the four
// scan codes are 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt; F11 uses 133, 135, 137
// and 139 instead, outside those runs.
TEST(KeyDecoder, TableOfTerminalSequences) {
  // Many rows that yield no key end in a plain x. Getting exactly {'x', 45} shows that the decoder
  // consumed the whole sequence and not one byte more; a sequence cut short would leak its tail as
  // typed characters.
  for (const Case& row : kCases) {
    EXPECT_EQ(Show(Keys(row.bytes)), Show(row.keys)) << row.name;
  }
}

TEST(KeyDecoder, EighthBitIsAltOutsideUtf8) {
  KeyDecoderOptions options;
  options.utf8 = false;
  // With UTF-8 on, 0xE1 would be the first byte of a three-byte character and yield no key by
  // itself. With it off, the top bit stands for Alt and the low seven bits, 0x61, are the 'a'.
  EXPECT_EQ(Show(Keys("\xe1", options)), Show({Extended(30)}));   // 0x80 | 'a'
  EXPECT_EQ(Show(Keys("\xb1", options)), Show({Extended(120)}));  // 0x80 | '1'
}

TEST(KeyDecoder, SequenceSplitAcrossReadsDecodesWhole) {
  const std::string_view whole = "\x1b[1;5D";
  // Tries each of the five places where the six bytes can be cut, so both parts always hold at
  // least one byte.
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    KeyDecoder decoder;
    decoder.Feed(Bytes(whole.substr(0, cut)), 0);
    // Only 1 ms has passed. A cut after ESC must not give Esc yet, nor one after ESC [ give Alt+[,
    // because the rest may still come.
    EXPECT_FALSE(decoder.Next(1'000'000)) << "cut at " << cut;
    decoder.Feed(Bytes(whole.substr(cut)), 2'000'000);
    const auto input = decoder.Next(3'000'000);
    ASSERT_TRUE(input) << "cut at " << cut;
    EXPECT_EQ(input->key, Extended(115)) << "cut at " << cut;
    // Nothing of the sequence may stay behind, or it would run into the next key.
    EXPECT_TRUE(decoder.Empty());
  }
}

TEST(KeyDecoder, Utf8SplitAcrossReadsDecodesWhole) {
  KeyDecoder decoder;
  decoder.Feed(Bytes("\xe2"), 0);
  decoder.Feed(Bytes("\x96"), 1'000'000);
  // Two of three bytes are there. E2 96 91 together is U+2591, the light shade, which is 0xB0 in
  // the PC character set; its scan code is 0 because no PC key types it.
  EXPECT_FALSE(decoder.Next(2'000'000));
  decoder.Feed(Bytes("\x91"), 3'000'000);
  EXPECT_EQ(decoder.Next(3'000'000)->key, (PcKey{0xB0, 0}));
}

TEST(KeyDecoder, LoneEscapeWaitsForItsTimeThenIsEsc) {
  KeyDecoder decoder;
  decoder.Feed(Bytes("\x1b"), 100'000'000);
  EXPECT_FALSE(decoder.Next(100'000'000));
  // A lone ESC may be the Esc key or the start of a sequence, and only time tells. It came at 100
  // ms and the wait is 25 ms, so it is undecided at 124'999'999 and a key at exactly 125'000'000,
  // the moment Deadline names.
  EXPECT_FALSE(decoder.Next(124'999'999));
  EXPECT_EQ(decoder.Deadline(), 125'000'000);
  const auto input = decoder.Next(125'000'000);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->key, (PcKey{27, 1}));
  EXPECT_FALSE(decoder.Next(200'000'000));
  // With nothing pending there is no deadline, so a caller has no reason to wake up.
  EXPECT_FALSE(decoder.Deadline());
}

TEST(KeyDecoder, EscapeFollowedInTimeIsAltOrSequence) {
  KeyDecoder decoder;
  decoder.Feed(Bytes("\x1b"), 0);
  EXPECT_FALSE(decoder.Next(10'000'000));
  decoder.Feed(Bytes("x"), 20'000'000);
  // The x came 20 ms after the ESC, inside the 25 ms, so the two are one key: Alt+X with scan code
  // 45.
  EXPECT_EQ(decoder.Next(20'000'000)->key, Extended(45));
  // The time counts from the last byte: ESC [ arriving late still waits.
  decoder.Feed(Bytes("\x1b["), 100'000'000);
  // After 20 ms without more bytes, ESC [ is still open and not yet Alt+[; the B at 24 ms
  // completes it as the Down key.
  EXPECT_FALSE(decoder.Next(120'000'000));
  decoder.Feed(Bytes("B"), 124'000'000);
  EXPECT_EQ(decoder.Next(124'000'000)->key, Extended(80));
}

TEST(KeyDecoder, CursorReportOnlyWhileAwaited) {
  KeyDecoder decoder;
  decoder.SetAwaitingCursorReport(true);
  // A cursor report, ESC [ row ; column R, has the same form as F3 with a modifier. While a report
  // is awaited it is read as a position, and the keys typed around it keep their order.
  decoder.Feed(Bytes("a\x1b[12;40Rb"), 0);
  EXPECT_EQ(decoder.Next(0)->key, (PcKey{'a', 30}));
  const auto report = decoder.Next(0);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->kind, DecodedInput::Kind::CursorReport);
  EXPECT_EQ(report->position, (CellPosition{12, 40}));
  EXPECT_EQ(decoder.Next(0)->key, (PcKey{'b', 48}));
  decoder.SetAwaitingCursorReport(false);
  // No longer awaited, so the same form is a key again: modifier 2 is Shift, and Shift+F3 has scan
  // code 86.
  decoder.Feed(Bytes("\x1b[1;2R"), 0);
  EXPECT_EQ(decoder.Next(0)->key, Extended(86));
}

// The answers to the queries sent with the position query: device control
// strings, taken whole while a reply is awaited, as Alt+P and keys otherwise.
TEST(KeyDecoder, StatusRepliesOnlyWhileAwaited) {
  using Kind = DecodedInput::Kind;
  struct Row {
    const char* name;
    bool awaited;
    std::vector<std::string> reads;  // 1 ms apart
    // The text between ESC P and the closing ESC \, without either of them.
    std::vector<std::string> replies;
    std::vector<PcKey> keys;
  };
  // The rows cover a reply that is complete, split, broken off, unfinished, too long or not
  // awaited. A broken one yields no reply, but the byte that broke it still counts: 0x03 is
  // Ctrl+C, and ESC [ A is the Up key. In the long row the final c shows that the 300 characters
  // were swallowed and did not turn into keys.
  const Row rows[] = {
      {"xterm's read-back, then a key",
       true,
       {"\x1bP1$r0;38:2::170:85:0m\x1b\\a"},
       {"1$r0;38:2::170:85:0m"},
       {{'a', 30}}},
      {"version and read-back in one read",
       true,
       {"\x1bP>|XTerm(379)\x1b\\\x1bP0$r\x1b\\"},
       {">|XTerm(379)", "0$r"},
       {}},
      {"split across reads, terminator too",
       true,
       {"\x1bP1$r", "0m\x1b", "\\b"},
       {"1$r0m"},
       {{'b', 48}}},
      {"a control byte breaks it off", true, {"\x1bP1$r0\x03"}, {}, {{3, 46}}},
      {"ESC not followed by the terminator",
       true,
       {"\x1bP1$r\x1b[Ax"},
       {},
       {Extended(72), {'x', 45}}},
      {"never terminated: dropped at the escape time", true, {"\x1bP1$r0;38"}, {}, {}},
      {"too long to pass on, consumed whole",
       true,
       {"\x1bP" + std::string(300, 'z') + "\x1b\\c"},
       {},
       {{'c', 46}}},
      {"not awaited: Alt+P and the keys", false, {"\x1bPq"}, {}, {Extended(25), {'q', 16}}},
  };
  for (const Row& row : rows) {
    KeyDecoder decoder;
    decoder.SetAwaitingCursorReport(row.awaited);
    std::vector<std::string> replies;
    std::vector<PcKey> keys;
    // Drains the decoder, since one Feed can finish several inputs. No row contains a cursor
    // report, so whatever is not a status reply is a key.
    const auto take = [&](std::int64_t now) {
      while (auto input = decoder.Next(now)) {
        if (input->kind == Kind::StatusReply) {
          replies.push_back(input->text);
        } else {
          keys.push_back(input->key);
        }
      }
    };
    std::int64_t now = 0;
    for (const std::string& read : row.reads) {
      decoder.Feed(Bytes(read), now);
      // Taken after each read and not just at the end, so a reply split over three reads must
      // survive calls to Next that find it incomplete.
      take(now);
      now += 1'000'000;
    }
    // More than 100 ms after the last byte, well past the escape time, so an unfinished reply has
    // been given up by now.
    take(now + 100'000'000);
    EXPECT_EQ(replies, row.replies) << row.name;
    EXPECT_EQ(Show(keys), Show(row.keys)) << row.name;
    // Checks that a dropped or broken reply leaves no bytes behind to spoil later input.
    EXPECT_TRUE(decoder.Empty()) << row.name;
  }
}

TEST(KeyDecoder, ArbitraryBytesNeverHang) {
  // Every single byte and every pair, as the fuzzer would start.
  for (int first = 0; first < 256; ++first) {
    // Steps of 17 give the 16 values 0, 17, ... 255, which with 256 first bytes makes 4096
    // buffers. Each ends in an unfinished ESC [, so the decoder also has to settle an open
    // sequence after whatever state the two bytes left it in.
    for (int second = 0; second < 256; second += 17) {
      const std::uint8_t bytes[] = {static_cast<std::uint8_t>(first),
                                    static_cast<std::uint8_t>(second), 0x1b, '['};
      const auto inputs = DecodeBuffer(bytes);
      // Four bytes can give at most four inputs; more would mean that a byte was used twice.
      EXPECT_LE(inputs.size(), 4u);
    }
  }
}

}  // namespace
}  // namespace velqua
