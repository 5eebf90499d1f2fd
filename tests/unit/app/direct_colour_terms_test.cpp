// The direct-colour terminals the code knows, each named where a user
// looks: --help and velqua(6).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "platform/posix/terminal_capabilities.h"

namespace velqua {
namespace {

// The page's words as man shows them: roff writes a hyphen as "\-".
std::string PageText() {
  std::ifstream page(std::string(VELQUA_SOURCE_DIR) + "/doc/velqua.6");
  std::stringstream text;
  text << page.rdbuf();
  std::string words = text.str();
  for (std::size_t at = words.find("\\-"); at != std::string::npos; at = words.find("\\-", at)) {
    words.erase(at, 1);
  }
  return words;
}

TEST(DirectColourTerms, HelpAndPageNameEveryOne) {
  const std::string help(HelpText());
  const std::string page = PageText();
  ASSERT_FALSE(page.empty());
  for (std::string_view term : DirectColourTerms()) {
    EXPECT_NE(help.find(term), std::string::npos) << "--help leaves out " << term;
    EXPECT_NE(page.find(term), std::string::npos) << "velqua(6) leaves out " << term;
  }
}

}  // namespace
}  // namespace velqua
