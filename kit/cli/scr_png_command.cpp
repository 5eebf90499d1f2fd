// scr png: a picture as the VGA shows it, in a PNG file. Built with the
// kit's pictures (kit/media), like the show commands.
#include "console/byte_string.h"
#include "kit/cli/kit_commands.h"
#include "kit/cli/show_options.h"
#include "kit/media/png_file.h"
#include "kit/raster/text_raster.h"

namespace velqua {

int RunScrPng(const CommandArguments& arguments, KitStreams& io) {
  const int scale = NumberOption(arguments, "--scale", 1, kLargestPictureScale, 1);
  const PictureReading picture =
      ReadPictureToDraw(arguments.operands[0], PictureUse::AnyPicture, io);
  WriteOutputFile(arguments.operands[1],
                  MakePngFile(ScaleImage(RasterizeTextScreen(picture.loaded.cells), scale)));
  return 0;
}

}  // namespace velqua
