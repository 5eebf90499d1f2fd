// Where in the show's code a console operation was called from, as the
// segment:offset pair that a run-time error report prints.
#pragma once

#include <cstdint>
#include <source_location>

namespace velqua {

struct CallSite {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(const CallSite&, const CallSite&) = default;
};

// A fixed pair for each call site: the segment names the calling procedure,
// the offset its line; both are the same in every run of one build.
CallSite CallSiteOf(const std::source_location& where);

}  // namespace velqua
