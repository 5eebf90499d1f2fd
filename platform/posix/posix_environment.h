// The process environment.
#pragma once

#include <cstdlib>

#include "platform/environment.h"

namespace velqua {

// Looks variables up with getenv, copying the name to terminate it; an empty variable yields an
// empty string, an unset one nullopt.
class PosixEnvironment final : public Environment {
 public:
  std::optional<std::string> Get(std::string_view name) override {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
      return std::nullopt;
    }
    return std::string(value);
  }
};

}  // namespace velqua
