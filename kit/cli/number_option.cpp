#include "kit/cli/number_option.h"

#include <charconv>
#include <system_error>

#include "kit/kit_error.h"

namespace velqua {

int NumberOption(const CommandArguments& arguments, const std::string& name, int lowest,
                 int highest, int otherwise) {
  if (!arguments.Has(name)) {
    return otherwise;
  }
  const std::string& text = arguments.options.at(name);
  int value = 0;
  // from_chars, not scanf: a number too big for an int is refused, not
  // wrapped into the range.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < lowest ||
      value > highest) {
    throw UsageError(name + " " + text + ": expected a whole number from " +
                     std::to_string(lowest) + " to " + std::to_string(highest));
  }
  return value;
}

}  // namespace velqua
