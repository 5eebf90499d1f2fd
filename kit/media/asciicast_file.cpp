/*
 * Builds the whole recording in memory as one string; the title and each write's bytes pass
 * through JsonString, so no raw newline in them can split a line.
 */
#include "kit/media/asciicast_file.h"

#include <cstdio>

namespace velqua {

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, because where char is signed the UTF-8 bytes from 0x80 up would compare below 0x20
    // and be escaped; they pass unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string MakeAsciicast(const AsciicastHeader& header, const std::vector<TerminalWrite>& writes) {
  std::string out = "{\"version\": 2, \"width\": " + std::to_string(header.width) +
                    ", \"height\": " + std::to_string(header.height);
  if (!header.title.empty()) {
    out += ", \"title\": " + JsonString(header.title);
  }
  out += ", \"env\": {\"TERM\": \"xterm-256color\"}}\n";
  for (const TerminalWrite& write : writes) {
    // Integer division drops the part below a microsecond; %06lld keeps the fraction's leading
    // zeros: 1000005900 ns gives 1000005, written 1.000005.
    const std::int64_t micros = write.timeNanoseconds / 1000;
    char time[32];
    std::snprintf(time, sizeof time, "%lld.%06lld", static_cast<long long>(micros / 1'000'000),
                  static_cast<long long>(micros % 1'000'000));
    out += "[" + std::string(time) + ", \"o\", " + JsonString(write.bytes) + "]\n";
  }
  return out;
}

}  // namespace velqua
