// scr png: a picture as the VGA shows it, in a PNG file. Built with the
// kit's pictures (kit/media), like the show commands.
#include "console/byte_string.h"
#include "kit/cli/kit_commands.h"
#include "kit/cli/show_options.h"
#include "kit/media/png_file.h"
#include "kit/picture/picture_input.h"
#include "kit/picture/picture_report.h"
#include "kit/picture/screen_image_file.h"
#include "kit/raster/text_raster.h"

namespace velqua {

namespace {

// The cells the show's loader puts on the screen; warns when the loader
// ends with an error.
CellGrid LoadPictureForShow(const std::string& path, KitStreams& io) {
  const PictureForShow input = ReadPictureForShow(path);
  PrintWarnings(io, input.warnings, input.warningsNotListed);
  const PictureReport report = DescribePicture(path, input.file);  // a short header fails here
  const LoadedPicture picture = LoadPicture(input.file);
  if (picture.errorCode != 0) {
    PrintWarnings(io, report.warnings);
  }
  return picture.cells;
}

}  // namespace

int RunScrPng(const CommandArguments& arguments, KitStreams& io) {
  const int scale = NumberOption(arguments, "--scale", 1, kLargestPictureScale, 1);
  const CellGrid cells = LoadPictureForShow(arguments.operands[0], io);
  WriteOutputFile(arguments.operands[1],
                  MakePngFile(ScaleImage(RasterizeTextScreen(cells), scale)));
  return 0;
}

}  // namespace velqua
