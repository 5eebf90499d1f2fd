// How a kit command fails: a usage error (status 2) or a failure of the work
// itself (status 1). The text is the whole message after "velqua-kit: ".
#pragma once

#include <stdexcept>
#include <string>

namespace velqua {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct KitFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace velqua
