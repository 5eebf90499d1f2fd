#include "kit/picture/screen_image_file.h"

#include "console/console.h"
#include "platform/simulated/virtual_machine.h"

namespace velqua {

namespace {

constexpr ByteView kPictureName = "PICTURE.SCR";

std::uint16_t Word(ByteView bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

void AppendWord(ByteString& bytes, std::uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

}  // namespace

std::optional<ScreenImageHeader> ReadScreenImageHeader(ByteView file) {
  if (file.size() < kScreenImageHeaderBytes) {
    return std::nullopt;
  }
  return ScreenImageHeader{static_cast<std::uint8_t>(file[0]), Word(file, 1), Word(file, 3),
                           Word(file, 5)};
}

ByteString MakeScreenImage(const CellGrid& cells) {
  ByteString bytes;
  bytes.reserve(kScreenImageHeaderBytes + kTextScreenBytes);
  bytes += static_cast<char>(kScreenImageKindMarker);
  AppendWord(bytes, kTextScreenSegment);
  AppendWord(bytes, 0);
  AppendWord(bytes, static_cast<std::uint16_t>(kTextScreenBytes));
  for (const Cell& cell : cells) {
    bytes += static_cast<char>(cell.character);
    bytes += static_cast<char>(cell.attribute);
  }
  return bytes;
}

LoadedPicture LoadPicture(ByteView file) {
  VirtualMachine machine;
  machine.streams.inputIsConsole = false;  // no key prompt after an error report
  machine.files.entries[std::string(kPictureName)].bytes = ByteString(file);
  Platform platform = machine.MakePlatform();
  Console console(platform);
  console.lifetime.StartProgram([&console] { console.image.LoadScreenImage(kPictureName); });
  return {console.screen.Cells(), console.lifetime.pendingError().value_or(0)};
}

}  // namespace velqua
