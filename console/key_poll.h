// The keyboard poll: a key string of 0, 1 or 2 characters, never waiting.
#pragma once

#include <source_location>

#include "console/byte_string.h"
#include "console/lifetime.h"
#include "platform/platform.h"

namespace velqua {

class KeyPoll {
 public:
  KeyPoll(Platform& platform, Lifetime& lifetime);
  // Empty: no key; one character: its code; two: 0 and the scan code.
  // From a redirected standard input one byte per call if one is waiting
  // (none yet is no key), its end ending the program.
  ByteString PollKey(std::source_location where = std::source_location::current());

 private:
  Platform& platform_;
  Lifetime& lifetime_;
};

// Whether an extended key's scan code is one that PollKey reports.
bool IsReportedScanCode(std::uint8_t scan);

}  // namespace velqua
