/*
 * Abstract lookup of a string by name, whose answer may be absent.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velqua {

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> Get(std::string_view name) = 0;
};

}  // namespace velqua
