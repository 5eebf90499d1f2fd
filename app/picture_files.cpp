/*
 * Stands between the show and the real files: a request for the show's own picture name opens the
 * user's picture instead, and other names pass through unchanged. Opening the picture leaves its
 * outcome in three fields, from which the questions and texts below are worked out, so they tell
 * something only after that opening.
 */
#include "app/picture_files.h"

#include <cstring>

#include "show/show.h"

namespace velqua {

namespace {

constexpr int kFileNotFound = 53;
constexpr int kPathNotFound = 76;

std::string ShowFileName() {
  return std::string(kPictureFileName);
}

}  // namespace

PictureFiles::PictureFiles(FileSystem& files, std::optional<std::string> picture)
    : files_(files), pictureName_(picture ? std::move(*picture) : ShowFileName()) {}

OpenResult PictureFiles::OpenForReading(std::string_view name) {
  if (name != ShowFileName()) {
    return files_.OpenForReading(name);
  }
  // Each opening of the picture overwrites the whole record, so the answers below speak of the
  // latest one.
  OpenResult result = files_.OpenForReading(pictureName_);
  pictureError_ = result.errorCode;
  pictureAbsent_ = result.file == nullptr && result.absent;
  pictureSystemError_ = result.systemError;
  return result;
}

bool PictureFiles::PictureMissing() const {
  return pictureAbsent_ && (pictureError_ == kFileNotFound || pictureError_ == kPathNotFound);
}

// Tells a picture that could not be opened from one that is not there: error 53 with system error
// 24 gives 24 when the file is not absent, and 0 when it is.
int PictureFiles::PictureThereButRefused() const {
  const bool notFound = pictureError_ == kFileNotFound || pictureError_ == kPathNotFound;
  return notFound && !pictureAbsent_ ? pictureSystemError_ : 0;
}

std::string MissingPictureText(const PictureFiles& files, const std::string& currentFolder,
                               const std::optional<std::string>& bundledPicture) {
  const std::string& name = files.PictureName();
  std::string text = "velqua: no picture: " + name + " was looked for ";
  if (name.starts_with('/')) {
    text += "and is not there.\n";
  } else {
    text += "in " + currentFolder + ".\n";
  }
  text += "velqua: give the picture's path as: velqua PICTURE\n";
  if (bundledPicture) {
    text += "velqua: the show's own picture is " + *bundledPicture + "\n";
  }
  return text;
}

// Call this only when PictureThereButRefused() is not 0, or strerror has no error to describe.
std::string RefusedPictureText(const PictureFiles& files) {
  return "velqua: " + files.PictureName() +
         " is there, but could not be opened: " + std::strerror(files.PictureThereButRefused()) +
         "\n";
}

}  // namespace velqua
