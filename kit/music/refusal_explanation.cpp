/*
 * Turns the position and code of a refused music string into one line of text: the command as
 * written, then the reason. Scanner first cuts the string into commands without judging them,
 * ExplainRefusal finds the one that holds the failing byte, and Reason picks the wording by
 * failure code first, then by letter. Nothing is played again here; the reason is worked out from
 * the text, so the scanner's idea of where a command ends must match the player's.
 */
#include "kit/music/refusal_explanation.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace velqua {

namespace {

// The commands that take a number, with the range of that number.
struct NumberRule {
  char command;
  const char* what;
  int lowest, highest;
};
constexpr NumberRule kNumberRules[] = {
    {'T', "tempo", 32, 255},     {'O', "octave", 0, 6},       {'L', "length", 1, 64},
    {'P', "rest length", 0, 64}, {'N', "note number", 0, 84},
};
constexpr int kLongestNoteLength = 64;
constexpr std::size_t kReferenceBytes = 3;

// Also serves as the test for "takes a number": null for the other letters and for 0. The result
// points into the static table, so it stays valid.
const NumberRule* RuleOf(char command) {
  for (const NumberRule& rule : kNumberRules) {
    if (rule.command == command) {
      return &rule;
    }
  }
  return nullptr;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// One command of the string as written: [start, end) and its letter.
struct Command {
  std::size_t start = 0, end = 0;
  char letter = 0;  // the command as the player reads it; 0 for none
};

// Moves i_ forward only, so one Scanner yields its list once. It holds a view, and the text must
// outlive it.
class Scanner {
 public:
  explicit Scanner(ByteView text) : text_(text) {}

  std::vector<Command> Commands() {
    std::vector<Command> commands;
    for (SkipBlanks(); i_ < text_.size(); SkipBlanks()) {
      Command command{i_, 0, LetterAt(i_)};
      // The first byte is consumed whatever it is, so an unknown byte becomes a command of its own
      // with letter 0 and the loop still advances.
      i_++;
      Arguments(command.letter);
      command.end = i_;
      commands.push_back(command);
    }
    return commands;
  }

  // A byte from 128 up stands for the command 128 below it.
  char LetterAt(std::size_t at) const {
    // Byte 227 becomes 99, "c", and then "C". The value is below 128 by then, which keeps it in
    // the range toupper accepts.
    auto byte = static_cast<std::uint8_t>(text_[at]);
    byte = static_cast<std::uint8_t>(byte >= 128 ? byte - 128 : byte);
    const char c = static_cast<char>(std::toupper(byte));
    return std::string_view("ABCDEFGNPLOT<>MX").find(c) != std::string_view::npos ? c : 0;
  }

 private:
  void SkipBlanks() {
    while (i_ < text_.size() && IsBlank(text_[i_])) {
      i_++;
    }
  }
  // Blanks are skipped before and after each byte taken, so a command's end includes the blanks
  // behind it: in "T 300 C" the first command is [0, 6).
  void Take(std::string_view set) {
    for (SkipBlanks(); i_ < text_.size() && set.find(text_[i_]) != std::string_view::npos;
         SkipBlanks()) {
      i_++;
    }
  }
  void Arguments(char letter) {
    if (letter >= 'A' && letter <= 'G') {
      Take("#+-");
      Take("0123456789");
      Take(".");
    } else if (RuleOf(letter) != nullptr) {
      SkipBlanks();
      if (i_ < text_.size() && text_[i_] == '=') {
        // The reference bytes are taken unread, as they may look like blanks or letters; min keeps
        // a cut-off reference inside the text.
        i_ = std::min(text_.size(), i_ + 1 + kReferenceBytes);
        return;
      }
      Take("+-");
      Take("0123456789");
      Take(";");
      Take("0123456789.");
    } else if (letter == 'M') {
      SkipBlanks();
      i_ = std::min(text_.size(), i_ + 1);
    } else if (letter == 'X') {
      i_ = std::min(text_.size(), i_ + kReferenceBytes);
    }
  }

  ByteView text_;
  std::size_t i_ = 0;
};

struct Number {
  // True for a sign or a ";" without digits too, not only for digits.
  bool given = false;
  bool signAtEnd = false;
  int digits = 0;
  int value = 0;  // as a signed 16-bit integer, wrapped as the player does
};

Number ReadNumber(ByteView text) {
  Number number;
  int sign = 1;
  std::uint16_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && (text[i] == '+' || text[i] == '-' || IsBlank(text[i])); i++) {
    // Each minus flips the sign, so "--5" reads as 5.
    sign = text[i] == '-' ? -sign : sign;
    number.given = number.given || !IsBlank(text[i]);
  }
  number.signAtEnd = number.given && i == text.size();
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || IsBlank(text[i]));
       i++) {
    if (!IsBlank(text[i])) {
      value = static_cast<std::uint16_t>(value * 10 + (text[i] - '0'));
      number.digits++;
    }
  }
  number.given = number.given || number.digits > 0 || (i < text.size() && text[i] == ';');
  // Five digits can exceed 16 bits: 40000 becomes -25536, so "T40000" is reported as a tempo below
  // 32.
  number.value = static_cast<std::int16_t>(sign < 0 ? -value : value);
  return number;
}

std::string NumberReason(const NumberRule& rule, ByteView arguments) {
  if (!arguments.empty() && arguments[0] == '=') {
    return "a variable reference of three bytes, a type code below 9, is needed after \"=\"";
  }
  const Number number = ReadNumber(arguments);
  if (!number.given) {
    return "needs a number, the " + std::string(rule.what) + " from " +
           std::to_string(rule.lowest) + " to " + std::to_string(rule.highest);
  }
  if (number.signAtEnd) {
    return "a sign at the end of the string";
  }
  // Must come before the range tests, because a wrapped value misleads: "L100000" wraps to -31072
  // and would be called a length below 1.
  if (number.digits > 5) {
    return "more than five digits";
  }
  if (number.value < rule.lowest) {
    return std::string(rule.what) + " below " + std::to_string(rule.lowest);
  }
  if (number.value > rule.highest) {
    return std::string(rule.what) + " above " + std::to_string(rule.highest);
  }
  // Within range: what follows a ";" is a note length ("N", number, ";", length).
  const std::size_t semicolon = arguments.find(';');
  return semicolon != ByteView::npos ? "note length above 64" : "refused";
}

std::string NoteReason(char letter, ByteView arguments) {
  std::size_t i = 0;
  while (i < arguments.size() && IsBlank(arguments[i])) {
    i++;
  }
  const char sign = i < arguments.size() ? arguments[i] : 0;
  if ((sign == '#' || sign == '+') && (letter == 'B' || letter == 'E')) {
    return std::string(1, letter) + " has no sharp";
  }
  if (sign == '-' && (letter == 'C' || letter == 'F')) {
    return std::string(1, letter) + " has no flat";
  }
  // Reached when no forbidden sharp or flat explains the refusal, which leaves the length.
  return "note length above " + std::to_string(kLongestNoteLength);
}

std::string Reason(const Command& command, ByteView text, const MusicFailure& failure) {
  const ByteView arguments = text.substr(command.start + 1, command.end - command.start - 1);
  // These codes are tested before the letter, since they concern variables or nesting and not the
  // command's own range.
  if (failure.code == 13) {
    return command.letter == 'X' ? "\"X\" needs a string variable"
                                 : "\"=\" needs a numeric variable";
  }
  if (failure.code == 7) {
    return "substrings nest five deep at most";
  }
  if (command.letter >= 'A' && command.letter <= 'G') {
    return NoteReason(command.letter, arguments);
  }
  if (const NumberRule* rule = RuleOf(command.letter)) {
    return NumberReason(*rule, arguments);
  }
  if (command.letter == 'M') {
    return arguments.empty() ? "\"M\" at the end of the string: it takes N, L, S, F or B"
                             : "\"M\" takes N, L, S, F or B";
  }
  if (command.letter == 'X') {
    return "a variable reference of three bytes, a type code below 9, is needed after \"X\"";
  }
  return "not a command";
}

std::string Written(ByteView text, const Command& command) {
  std::string written(text.substr(command.start, command.end - command.start));
  // The command's extent covers trailing blanks, which would otherwise stand before the colon.
  // Control bytes become "?" so that the message stays on one line.
  while (!written.empty() && IsBlank(written.back())) {
    written.pop_back();
  }
  for (char& c : written) {
    if (static_cast<std::uint8_t>(c) < 32 || c == 127) {
      c = '?';
    }
  }
  return written;
}

}  // namespace

std::string ExplainRefusal(ByteView text, const MusicFailure& failure) {
  // A failure inside a substring has no explanation here, and position counts from 1, so 0 would
  // wrap or go negative in the subtraction below.
  if (failure.substringDepth > 0 || failure.position == 0) {
    return "";
  }
  const std::vector<Command> commands = Scanner(text).Commands();
  const std::size_t at = failure.position - 1;  // the byte where the failure was found
  for (std::size_t k = 0; k < commands.size(); k++) {
    const Command& command = commands[k];
    if (at < command.start || at >= command.end) {
      continue;
    }
    // A letter right after a command that wants a number is where the
    // player found the number missing.
    if (at == command.start && command.letter != 0 && k > 0 &&
        RuleOf(commands[k - 1].letter) != nullptr && commands[k - 1].end == command.start) {
      const Command& before = commands[k - 1];
      return Written(text, before) + ": " + Reason(before, text, failure);
    }
    return Written(text, command) + ": " + Reason(command, text, failure);
  }
  // The position lies in no command, for example past the last byte or in leading blanks.
  return "";
}

}  // namespace velqua
