// Which picture the show plays when the command line names none: the
// show's own file in the current folder first, as on the PC, where the
// picture stood beside the program; then the installed picture, which
// stands beside the installed program now. The show and the kit's show
// commands both find it here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velqua {

// What is there to choose from.
struct PictureCandidates {
  std::optional<std::string> given;      // named on the command line
  std::string ownName;                   // the show's own file name, VELQUA.SCR
  std::optional<std::string> here;       // its entry in the current folder, if any
  std::optional<std::string> installed;  // the installed picture, when it is there
};

// The picture to open: the given one; else the current folder's; else the
// installed one; else the show's own name, whose absence the show reports
// as its "File not found".
std::string ChoosePicture(const PictureCandidates& candidates);

// The same, from this machine's current folder and installation. An entry
// of any kind (a folder, a link to nothing, a file nobody may read) counts
// as the current folder's, so that the show says what is wrong with it;
// its name matches without regard to case, as the show opens it.
std::string FindPicture(const std::optional<std::string>& given, std::string_view ownName);

}  // namespace velqua
