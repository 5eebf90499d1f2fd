// asciicast v2 (asciinema's recording format): a JSON header line, then one
// JSON array per write, [seconds, "o", "bytes"].
#pragma once

#include <string>
#include <vector>

#include "kit/media/show_recording.h"

namespace velqua {

struct AsciicastHeader {
  int width = 80;
  int height = 25;
  std::string title;
};

// The writes as the terminal got them, their times in seconds to the
// microsecond. The bytes must be UTF-8 (the terminal display's are).
std::string MakeAsciicast(const AsciicastHeader& header, const std::vector<TerminalWrite>& writes);

// A string as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace velqua
