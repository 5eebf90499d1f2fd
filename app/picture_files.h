// The files the show opens, with a picture from the command line in place
// of the show's own file name, and a record of how the picture's opening
// went, so that a missing picture can be explained once the show is over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace velqua {

class PictureFiles : public FileSystem {
 public:
  // picture: the path given by the user; none keeps the show's own name.
  PictureFiles(FileSystem& files, std::optional<std::string> picture);

  OpenResult OpenForReading(std::string_view name) override;

  // The name the picture was looked for under.
  const std::string& PictureName() const { return pictureName_; }
  // The picture was asked for and no file (or no folder on its path) was
  // there.
  bool PictureMissing() const;
  // The picture was refused as not found though it is there: the system's
  // reason (no descriptor left, say), or 0.
  int PictureThereButRefused() const;

 private:
  FileSystem& files_;
  std::string pictureName_;
  int pictureError_ = 0;
  bool pictureAbsent_ = false;
  int pictureSystemError_ = 0;
};

// What standard error says after the show when the picture was missing:
// which file was looked for, where, and how to name another one.
// bundledPicture: where an installed copy of the show's picture is, if any.
std::string MissingPictureText(const PictureFiles& files, const std::string& currentFolder,
                               const std::optional<std::string>& bundledPicture);
// What standard error says when the report was "File not found" for a
// picture that is there: the system's reason.
std::string RefusedPictureText(const PictureFiles& files);

}  // namespace velqua
