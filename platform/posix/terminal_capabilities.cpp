#include "platform/posix/terminal_capabilities.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <string>

namespace velqua {

namespace {

bool ContainsUtf8(std::string text) {
  for (char& c : text) {
    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return text.find("UTF-8") != std::string::npos || text.find("UTF8") != std::string::npos;
}

// The variable that decides LC_CTYPE, for a locale setlocale cannot load.
bool NamedLocaleIsUtf8(Environment& environment) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const auto value = environment.Get(name);
    if (value && !value->empty()) {
      return ContainsUtf8(*value);
    }
  }
  return false;
}

}  // namespace

ColourMode ColourModeOf(Environment& environment) {
  const auto colourTerm = environment.Get("COLORTERM");
  if (colourTerm && (*colourTerm == "truecolor" || *colourTerm == "24bit")) {
    return ColourMode::TrueColour;
  }
  const auto term = environment.Get("TERM");
  if (term && (*term == "linux" || term->starts_with("linux-"))) {
    return ColourMode::BoldBright;
  }
  return ColourMode::Ansi16;
}

bool LocaleIsUtf8(Environment& environment) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  } else {
    utf8 = NamedLocaleIsUtf8(environment);
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

}  // namespace velqua
