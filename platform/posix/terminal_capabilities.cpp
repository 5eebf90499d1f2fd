#include "platform/posix/terminal_capabilities.h"

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// Terminals that take 38;2 colours whether or not COLORTERM reaches the
// program (it is lost through sudo, ssh and su): their own TERM names, and
// terminfo's "-direct" entries.
constexpr std::array<std::string_view, 7> kDirectColourTerms = {
    "xterm-kitty", "foot", "foot-extra", "alacritty", "wezterm", "contour", "xterm-ghostty",
};

bool TakesDirectColour(std::string_view term) {
  return std::find(kDirectColourTerms.begin(), kDirectColourTerms.end(), term) !=
             kDirectColourTerms.end() ||
         term.ends_with("-direct");
}

// VELQUA_COLOURS: the user's word over what the environment suggests. A
// value not understood leaves the choice to the environment.
std::optional<ColourMode> ChosenColourMode(std::string_view chosen, bool linuxConsole) {
  if (chosen == "16") {
    return linuxConsole ? ColourMode::BoldBright : ColourMode::Ansi16;
  }
  if (chosen == "256") {
    return ColourMode::Xterm256;
  }
  if (chosen == "truecolor" || chosen == "truecolour" || chosen == "24bit") {
    return ColourMode::TrueColour;
  }
  return std::nullopt;
}

}  // namespace

std::span<const std::string_view> DirectColourTerms() {
  return kDirectColourTerms;
}

ColourMode ColourModeOf(Environment& environment) {
  const auto term = environment.Get("TERM").value_or("");
  const bool linuxConsole = term == "linux" || term.starts_with("linux-");
  if (const auto chosen = environment.Get("VELQUA_COLOURS")) {
    if (const auto mode = ChosenColourMode(*chosen, linuxConsole)) {
      return *mode;
    }
  }
  const auto colourTerm = environment.Get("COLORTERM");
  if ((colourTerm && (*colourTerm == "truecolor" || *colourTerm == "24bit")) ||
      TakesDirectColour(term)) {
    return ColourMode::TrueColour;
  }
  if (linuxConsole) {
    return ColourMode::BoldBright;
  }
  if (term.find("256col") != std::string::npos) {
    return ColourMode::Xterm256;
  }
  return ColourMode::Ansi16;
}

bool AskTerminalForDirectColour(Environment& environment) {
  if (const auto chosen = environment.Get("VELQUA_COLOURS")) {
    if (ChosenColourMode(*chosen, false)) {
      return false;
    }
  }
  if (environment.Get("COLORTERM")) {
    return false;
  }
  const auto term = environment.Get("TERM").value_or("");
  return term.starts_with("xterm") && ColourModeOf(environment) != ColourMode::TrueColour;
}

// DECRQSS answers "1$r" and the SGR's parameters, "0;38:2::170:85:0m" from
// xterm; others separate the colour by semicolons, or leave out the empty
// colour-space field.
bool RepliesShowDirectColour(const std::vector<std::string>& statusReplies) {
  constexpr std::string_view kValid = "1$r";
  for (const std::string& reply : statusReplies) {
    if (!reply.starts_with(kValid) || !reply.ends_with('m')) {
      continue;
    }
    std::string fields = ":" + reply.substr(kValid.size(), reply.size() - kValid.size() - 1) + ":";
    std::replace(fields.begin(), fields.end(), ';', ':');
    if (fields.find(":38:2::170:85:0:") != std::string::npos ||
        fields.find(":38:2:170:85:0:") != std::string::npos) {
      return true;
    }
  }
  return false;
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
