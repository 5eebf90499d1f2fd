#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/terminal/pc_charset.h"
#include "platform/terminal/pc_key_codes.h"

namespace velqua {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

// A CSI or SS3 sequence longer than this is no key of any terminal.
constexpr std::size_t kMaxSequenceBytes = 32;
// The longest status reply passed on; a longer one is consumed and dropped.
constexpr std::size_t kMaxReplyBytes = 256;

enum class Form : std::uint8_t {
  CsiLetter,  // CSI [1;m] X
  Ss3Letter,  // ESC O [m] X
  AnyLetter,  // the same key in either letter form
  Tilde,      // CSI n [;m] ~ (and rxvt's $ ^ @ in place of ~)
  LinuxF,     // ESC [ [ X, the Linux console's F1-F5
};

struct SequenceRow {
  Form form;
  std::uint8_t id;  // the final letter, or the number before ~
  NamedKey key;
  unsigned modifiers;  // what the sequence itself says besides the parameter
};

// From infocmp -1 of xterm, xterm-256color, screen, tmux, linux, rxvt and
// rxvt-unicode, and from what tmux 3.3 send-keys delivers.
constexpr std::array kSequences = std::to_array<SequenceRow>({
    // Cursor keys: CSI in normal mode, SS3 in application mode (a program
    // before us may have left that on); F1-F4 both ways too (xterm with a
    // modifier: CSI 1;m P). rxvt: CSI a-d Shift, SS3 a-d Ctrl.
    {Form::AnyLetter, 'A', NamedKey::Up, 0},
    {Form::AnyLetter, 'B', NamedKey::Down, 0},
    {Form::AnyLetter, 'C', NamedKey::Right, 0},
    {Form::AnyLetter, 'D', NamedKey::Left, 0},
    {Form::AnyLetter, 'H', NamedKey::Home, 0},
    {Form::AnyLetter, 'F', NamedKey::End, 0},
    {Form::AnyLetter, 'P', NamedKey::F1, 0},
    {Form::AnyLetter, 'Q', NamedKey::F2, 0},
    {Form::AnyLetter, 'R', NamedKey::F3, 0},
    {Form::AnyLetter, 'S', NamedKey::F4, 0},
    {Form::CsiLetter, 'a', NamedKey::Up, kShift},
    {Form::CsiLetter, 'b', NamedKey::Down, kShift},
    {Form::CsiLetter, 'c', NamedKey::Right, kShift},
    {Form::CsiLetter, 'd', NamedKey::Left, kShift},
    {Form::CsiLetter, 'Z', NamedKey::Tab, kShift},
    {Form::Ss3Letter, 'a', NamedKey::Up, kCtrl},
    {Form::Ss3Letter, 'b', NamedKey::Down, kCtrl},
    {Form::Ss3Letter, 'c', NamedKey::Right, kCtrl},
    {Form::Ss3Letter, 'd', NamedKey::Left, kCtrl},
    // Editing keys. 1 and 4 are Home and End on tmux, screen and the Linux
    // console (Find and Select on a VT220 keyboard); 7 and 8 on rxvt.
    {Form::Tilde, 1, NamedKey::Home, 0},
    {Form::Tilde, 2, NamedKey::Insert, 0},
    {Form::Tilde, 3, NamedKey::Delete, 0},
    {Form::Tilde, 4, NamedKey::End, 0},
    {Form::Tilde, 5, NamedKey::PageUp, 0},
    {Form::Tilde, 6, NamedKey::PageDown, 0},
    {Form::Tilde, 7, NamedKey::Home, 0},
    {Form::Tilde, 8, NamedKey::End, 0},
    // Function keys. 11-14 are rxvt's F1-F4. 25-34 are F13-F20 of the Linux
    // console and rxvt, which is what Shift+F3 to Shift+F10 send there
    // (their Shift+F1 and Shift+F2 send F11 and F12 and cannot be told apart).
    {Form::Tilde, 11, NamedKey::F1, 0},
    {Form::Tilde, 12, NamedKey::F2, 0},
    {Form::Tilde, 13, NamedKey::F3, 0},
    {Form::Tilde, 14, NamedKey::F4, 0},
    {Form::Tilde, 15, NamedKey::F5, 0},
    {Form::Tilde, 17, NamedKey::F6, 0},
    {Form::Tilde, 18, NamedKey::F7, 0},
    {Form::Tilde, 19, NamedKey::F8, 0},
    {Form::Tilde, 20, NamedKey::F9, 0},
    {Form::Tilde, 21, NamedKey::F10, 0},
    {Form::Tilde, 23, NamedKey::F11, 0},
    {Form::Tilde, 24, NamedKey::F12, 0},
    {Form::Tilde, 25, NamedKey::F3, kShift},
    {Form::Tilde, 26, NamedKey::F4, kShift},
    {Form::Tilde, 28, NamedKey::F5, kShift},
    {Form::Tilde, 29, NamedKey::F6, kShift},
    {Form::Tilde, 31, NamedKey::F7, kShift},
    {Form::Tilde, 32, NamedKey::F8, kShift},
    {Form::Tilde, 33, NamedKey::F9, kShift},
    {Form::Tilde, 34, NamedKey::F10, kShift},
    {Form::LinuxF, 'A', NamedKey::F1, 0},
    {Form::LinuxF, 'B', NamedKey::F2, 0},
    {Form::LinuxF, 'C', NamedKey::F3, 0},
    {Form::LinuxF, 'D', NamedKey::F4, 0},
    {Form::LinuxF, 'E', NamedKey::F5, 0},
});

struct KeypadRow {
  std::uint8_t final;
  char stands;
};

// The numeric keypad in application mode: ESC O and a letter.
constexpr std::array kKeypadFinals = std::to_array<KeypadRow>({
    {'p', '0'},
    {'q', '1'},
    {'r', '2'},
    {'s', '3'},
    {'t', '4'},
    {'u', '5'},
    {'v', '6'},
    {'w', '7'},
    {'x', '8'},
    {'y', '9'},
    {'n', '.'},
    {'k', '+'},
    {'m', '-'},
    {'j', '*'},
    {'o', '/'},
    {'M', '\r'},
    {'X', '='},
});

// rxvt puts the modifiers in the final byte of the editing and function keys.
unsigned TildeFinalModifiers(std::uint8_t final) {
  switch (final) {
    case '$':
      return kShift;
    case '^':
      return kCtrl;
    case '@':
      return kCtrl | kShift;
    default:
      return 0;
  }
}

bool IsTildeFinal(std::uint8_t final) {
  return final == '~' || final == '$' || final == '^' || final == '@';
}

std::optional<SequenceRow> FindSequence(Form form, unsigned id) {
  for (const SequenceRow& row : kSequences) {
    const bool letter = form == Form::CsiLetter || form == Form::Ss3Letter;
    if ((row.form == form || (letter && row.form == Form::AnyLetter)) && row.id == id) {
      return row;
    }
  }
  return std::nullopt;
}

// The xterm modifier parameter is 1 + the sum of Shift 1, Alt 2, Ctrl 4,
// Meta 8 (kitty adds Super 8 and counts Meta as 32); Meta counts as Alt.
unsigned ModifiersOfParameter(unsigned parameter) {
  if (parameter < 2) {
    return 0;
  }
  const unsigned bits = parameter - 1;
  return (bits & (kShift | kAlt | kCtrl)) | ((bits & (8 | 32)) ? kAlt : 0);
}

struct Parse {
  bool complete = true;
  std::size_t length = 0;
  std::optional<DecodedInput> input;
  bool overlong = false;
};

Parse KeyResult(std::size_t length, std::optional<PcKey> key) {
  Parse parse{true, length, std::nullopt, false};
  if (key) {
    parse.input = DecodedInput{DecodedInput::Kind::Key, *key, {}, {}};
  }
  return parse;
}

Parse Incomplete() {
  return Parse{false, 0, std::nullopt, false};
}

struct Parameters {
  std::array<unsigned, 4> values{};
  std::size_t count = 0;
  bool privateMarker = false;  // < = > ? first: a reply or a mouse report
  bool intermediates = false;
};

Parameters ReadParameters(std::span<const std::uint8_t> text) {
  Parameters parameters;
  if (text.empty()) {
    return parameters;
  }
  parameters.privateMarker = text[0] >= 0x3C && text[0] <= 0x3F;
  parameters.count = 1;
  bool subParameter = false;
  for (const std::uint8_t c : text) {
    if (c == ';') {
      parameters.count++;
      subParameter = false;
    } else if (c == ':') {
      subParameter = true;  // kitty's sub-parameters add nothing we use
    } else if (c >= '0' && c <= '9' && !subParameter) {
      if (parameters.count <= parameters.values.size()) {
        unsigned& value = parameters.values[parameters.count - 1];
        value = std::min(value * 10 + static_cast<unsigned>(c - '0'), 100000u);
      }
    } else if (c < 0x30) {
      parameters.intermediates = true;
    }
  }
  return parameters;
}

// A character with modifiers, as modifyOtherKeys (CSI 27;m;c~) and the
// CSI c;m u form report it.
std::optional<PcKey> ModifiedCharacter(unsigned codePoint, unsigned modifiers) {
  if (codePoint == '\t') {
    return NamedPcKey(NamedKey::Tab, modifiers);
  }
  if (codePoint >= 0x80) {
    const auto code = UnicodeToPcCharacter(static_cast<char32_t>(codePoint));
    if (!code || (modifiers & (kAlt | kCtrl))) {
      return std::nullopt;
    }
    return CharacterPcKey(*code);
  }
  auto code = static_cast<std::uint8_t>(codePoint);
  if (modifiers & kAlt) {
    return AltPcKey(code);
  }
  if (modifiers & kCtrl) {
    return CtrlPcKey(code);
  }
  if ((modifiers & kShift) && code >= 'a' && code <= 'z') {
    code = static_cast<std::uint8_t>(code - 'a' + 'A');
  }
  return CharacterPcKey(code == 0x7F ? 0x08 : code);
}

std::optional<PcKey> LetterKey(Form form, std::uint8_t final, const Parameters& parameters,
                               unsigned prefixModifiers) {
  const auto row = FindSequence(form, final);
  if (!row) {
    return std::nullopt;
  }
  // CSI 1;m X, or the older single parameter ESC O m X.
  unsigned parameter = 0;
  if (parameters.count >= 2) {
    parameter = parameters.values[1];
  } else if (parameters.count == 1) {
    parameter = parameters.values[0];
  }
  return NamedPcKey(row->key, row->modifiers | ModifiersOfParameter(parameter) | prefixModifiers);
}

std::optional<PcKey> TildeKey(std::uint8_t final, const Parameters& parameters,
                              unsigned prefixModifiers) {
  const unsigned number = parameters.values[0];
  const unsigned modifiers =
      TildeFinalModifiers(final) | prefixModifiers |
      (parameters.count >= 2 ? ModifiersOfParameter(parameters.values[1]) : 0);
  if (number == 27 && final == '~' && parameters.count >= 3) {
    return ModifiedCharacter(parameters.values[2], modifiers);
  }
  const auto row = FindSequence(Form::Tilde, number);
  if (!row) {
    return std::nullopt;
  }
  return NamedPcKey(row->key, row->modifiers | modifiers);
}

class Parser {
 public:
  Parser(std::span<const std::uint8_t> bytes, const KeyDecoderOptions& options, bool awaitingReport)
      : bytes_(bytes), options_(options), awaitingReport_(awaitingReport) {}

  Parse One() const {
    if (bytes_[0] == kEsc) {
      return Escape();
    }
    return Character(0, false);
  }

  // What an incomplete sequence stands for once no more bytes came.
  Parse Forced() const {
    const std::size_t n = bytes_.size();
    if (bytes_[0] == kEsc && n == 1) {
      return KeyResult(1, CharacterPcKey(kEsc));
    }
    if (bytes_[0] == kEsc && (n == 2 || (n == 3 && bytes_[1] == kEsc))) {
      return KeyResult(n, AltPcKey(bytes_[n - 1]));
    }
    return KeyResult(n, std::nullopt);
  }

 private:
  Parse Escape() const {
    if (bytes_.size() < 2) {
      return Incomplete();
    }
    const std::uint8_t second = bytes_[1];
    if (second == '[' || second == 'O') {
      return Introduced(1, 0);
    }
    if (second == kEsc) {
      // rxvt's Alt on a key that sends a sequence: one more ESC in front.
      if (bytes_.size() < 3) {
        return Incomplete();
      }
      if (bytes_[2] == '[' || bytes_[2] == 'O') {
        return Introduced(2, kAlt);
      }
      return KeyResult(2, AltPcKey(kEsc));
    }
    if (second == '\t') {
      return KeyResult(2, NamedPcKey(NamedKey::Tab, kShift));  // the Linux console's Shift+Tab
    }
    if (second == 'P' && awaitingReport_) {
      return StatusReply();
    }
    Parse parse = Character(1, true);
    if (parse.complete) {
      parse.length += 1;
    }
    return parse;
  }

  // ESC P, its text, then the string terminator ESC \. Another control
  // byte breaks it off: what came so far is dropped, the byte decoded next.
  // One never terminated is dropped whole at the escape time.
  Parse StatusReply() const {
    for (std::size_t i = 2; i < bytes_.size(); ++i) {
      const std::uint8_t c = bytes_[i];
      if (c == kEsc) {
        if (i + 1 == bytes_.size()) {
          return Incomplete();
        }
        if (bytes_[i + 1] != '\\') {
          return KeyResult(i, std::nullopt);
        }
        Parse parse{true, i + 2, std::nullopt, false};
        if (i - 2 <= kMaxReplyBytes) {
          const auto text = bytes_.subspan(2, i - 2);
          parse.input = DecodedInput{
              DecodedInput::Kind::StatusReply, {}, {}, std::string(text.begin(), text.end())};
        }
        return parse;
      }
      if (c < 0x20) {
        return KeyResult(i, std::nullopt);
      }
    }
    return Incomplete();
  }

  // bytes_[at] is [ or O, after the ESC.
  Parse Introduced(std::size_t at, unsigned prefixModifiers) const {
    if (bytes_.size() < at + 2) {
      return Incomplete();
    }
    if (bytes_[at] == 'O') {
      return Sequence(at + 1, Form::Ss3Letter, prefixModifiers);
    }
    if (bytes_[at + 1] == '[') {
      if (bytes_.size() < at + 3) {
        return Incomplete();
      }
      const auto row = FindSequence(Form::LinuxF, bytes_[at + 2]);
      return KeyResult(at + 3,
                       row ? std::optional(NamedPcKey(row->key, prefixModifiers)) : std::nullopt);
    }
    return Sequence(at + 1, Form::CsiLetter, prefixModifiers);
  }

  // Parameter and intermediate bytes, then a final byte; bytes_[begin] is
  // the first byte after the introducer.
  Parse Sequence(std::size_t begin, Form letterForm, unsigned prefixModifiers) const {
    std::size_t i = begin;
    for (; i < bytes_.size(); ++i) {
      const std::uint8_t c = bytes_[i];
      if (c == '$' || (c >= 0x40 && c <= 0x7E)) {
        break;
      }
      if (c < 0x20 || c > 0x3F) {
        // A control or a byte above the final range breaks the sequence:
        // what came so far is dropped, the byte itself is decoded next.
        return KeyResult(i, std::nullopt);
      }
      if (i - begin >= kMaxSequenceBytes) {
        return Parse{true, i, std::nullopt, true};
      }
    }
    if (i == bytes_.size()) {
      return Incomplete();
    }
    const std::uint8_t final = bytes_[i];
    const Parameters parameters = ReadParameters(bytes_.subspan(begin, i - begin));
    const std::size_t length = i + 1;
    if (letterForm == Form::CsiLetter && final == 'M' && parameters.count == 0) {
      // An X10 mouse report: three raw bytes follow.
      return bytes_.size() < length + 3 ? Incomplete() : KeyResult(length + 3, std::nullopt);
    }
    if (parameters.privateMarker || parameters.intermediates) {
      return KeyResult(length, std::nullopt);
    }
    if (awaitingReport_ && letterForm == Form::CsiLetter && final == 'R' && parameters.count == 2) {
      Parse parse{true, length, std::nullopt, false};
      parse.input = DecodedInput{
          DecodedInput::Kind::CursorReport,
          {},
          {static_cast<int>(parameters.values[0]), static_cast<int>(parameters.values[1])},
          {}};
      return parse;
    }
    return KeyResult(length, Meaning(letterForm, final, parameters, prefixModifiers));
  }

  static std::optional<PcKey> Meaning(Form letterForm, std::uint8_t final,
                                      const Parameters& parameters, unsigned prefixModifiers) {
    if (letterForm == Form::CsiLetter && IsTildeFinal(final)) {
      return TildeKey(final, parameters, prefixModifiers);
    }
    if (letterForm == Form::CsiLetter && final == 'u' && parameters.count >= 1) {
      return ModifiedCharacter(parameters.values[0],
                               prefixModifiers | ModifiersOfParameter(parameters.values[1]));
    }
    if (letterForm == Form::Ss3Letter) {
      for (const KeypadRow& row : kKeypadFinals) {
        if (row.final == final) {
          return KeypadPcKey(row.stands);
        }
      }
    }
    return LetterKey(letterForm, final, parameters, prefixModifiers);
  }

  // A plain byte or a UTF-8 character at bytes_[at]; with Alt when it came
  // after an ESC.
  Parse Character(std::size_t at, bool alt) const {
    const std::uint8_t c = bytes_[at];
    if (c < 0x80) {
      if (alt) {
        return KeyResult(1, AltPcKey(c));
      }
      return KeyResult(1, CharacterPcKey(c == 0x7F ? 0x08 : c));  // DEL is Backspace
    }
    if (!options_.utf8) {
      return KeyResult(1, alt ? std::nullopt : AltPcKey(c & 0x7F));
    }
    return Utf8(at, alt);
  }

  Parse Utf8(std::size_t at, bool alt) const {
    const std::uint8_t lead = bytes_[at];
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07u;
    } else {
      return KeyResult(1, std::nullopt);
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (at + k >= bytes_.size()) {
        return Incomplete();
      }
      const std::uint8_t c = bytes_[at + k];
      if ((c & 0xC0) != 0x80) {
        return KeyResult(k, std::nullopt);
      }
      codePoint = (codePoint << 6) | (c & 0x3Fu);
    }
    const bool overlong =
        (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
    const bool invalid = (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF;
    if (alt || overlong || invalid) {
      return KeyResult(length, std::nullopt);
    }
    // A character typed by its glyph comes without a key's scan code, as
    // Alt with the keypad gives it.
    const auto code = UnicodeToPcCharacter(codePoint);
    return KeyResult(length, code ? std::optional(PcKey{*code, 0}) : std::nullopt);
  }

  std::span<const std::uint8_t> bytes_;
  const KeyDecoderOptions& options_;
  bool awaitingReport_;
};

}  // namespace

KeyDecoder::KeyDecoder(KeyDecoderOptions options) : options_(options) {}

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, std::int64_t nowNanoseconds) {
  if (bytes.empty()) {
    return;
  }
  if (start_ > 4096) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  lastByteNanoseconds_ = nowNanoseconds;
}

std::optional<DecodedInput> KeyDecoder::Next(std::int64_t nowNanoseconds) {
  while (!Empty()) {
    if (discarding_) {
      const std::uint8_t c = pending_[start_];
      if (c >= 0x20 && c <= 0x7E) {
        ++start_;
        discarding_ = c < 0x40 && c != '$';
        continue;
      }
      discarding_ = false;
    }
    const std::span<const std::uint8_t> rest(pending_.data() + start_, pending_.size() - start_);
    const Parser parser(rest, options_, awaitingReport_);
    Parse parse = parser.One();
    if (!parse.complete) {
      if (nowNanoseconds - lastByteNanoseconds_ < options_.escapeNanoseconds) {
        return std::nullopt;
      }
      parse = parser.Forced();
    }
    start_ += parse.length;
    discarding_ = parse.overlong;
    if (parse.input) {
      return parse.input;
    }
  }
  pending_.clear();
  start_ = 0;
  return std::nullopt;
}

std::optional<std::int64_t> KeyDecoder::Deadline() const {
  if (Empty()) {
    return std::nullopt;
  }
  return lastByteNanoseconds_ + options_.escapeNanoseconds;
}

std::vector<DecodedInput> DecodeBuffer(std::span<const std::uint8_t> bytes,
                                       KeyDecoderOptions options) {
  KeyDecoder decoder(options);
  decoder.Feed(bytes, 0);
  std::vector<DecodedInput> inputs;
  while (!decoder.Empty()) {
    if (auto input = decoder.Next(options.escapeNanoseconds)) {
      inputs.push_back(*input);
    }
  }
  return inputs;
}

}  // namespace velqua
