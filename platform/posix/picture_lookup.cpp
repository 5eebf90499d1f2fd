#include "platform/posix/picture_lookup.h"

#include <filesystem>
#include <system_error>

#include "platform/posix/installed_picture.h"
#include "platform/posix/posix_files.h"

namespace velqua {

namespace {

std::optional<std::string> EntryHere(std::string_view name) {
  std::error_code error;
  if (std::filesystem::symlink_status(name, error).type() !=
      std::filesystem::file_type::not_found) {
    return std::string(name);
  }
  return FindIgnoringCase(name);
}

}  // namespace

std::string ChoosePicture(const PictureCandidates& candidates) {
  if (candidates.given) {
    return *candidates.given;
  }
  if (candidates.here) {
    return *candidates.here;
  }
  return candidates.installed.value_or(candidates.ownName);
}

// The folder and the installation are looked at only when no picture is
// given: a given picture is the user's word, whatever else is there.
std::string FindPicture(const std::optional<std::string>& given, std::string_view ownName) {
  if (given) {
    return *given;
  }
  return ChoosePicture(
      {std::nullopt, std::string(ownName), EntryHere(ownName), InstalledPicture()});
}

}  // namespace velqua
