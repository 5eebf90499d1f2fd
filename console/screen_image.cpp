/*
 * Loads a memory image from a file: a 7-byte header gives the start address and length, and Store
 * then places each data byte on the screen, in offScreen_ or nowhere. Bytes are stored as they are
 * read, so a load that fails part way keeps what it has already stored. Once the file is open, an
 * error is raised only after the file object has been released.
 */
#include "console/screen_image.h"

#include <algorithm>
#include <memory>
#include <span>

namespace velqua {

namespace {

constexpr std::size_t kHeaderBytes = 7;
constexpr int kBadFileMode = 54;
constexpr int kFileNotFound = 53;
// The 8086's 20 address lines: segment x 16 + offset wraps at 1 MB.
constexpr std::uint32_t kAddressMask = 0xFFFFF;
// The data are read a piece at a time, so that whatever follows the recorded
// length in the file is never read.
constexpr std::size_t kChunkBytes = 4096;

struct Header {
  std::uint32_t address;
  std::uint32_t length;
};

// Low byte first: 0x00 followed by 0xB8 gives 0xB800.
std::uint16_t Word(const std::array<std::uint8_t, kHeaderBytes>& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// The kind marker (byte 0) is not examined.
Header ParseHeader(const std::array<std::uint8_t, kHeaderBytes>& bytes) {
  // Segment 0xFFFF with offset 0x0010 adds up to 0x100000, which the mask turns into address 0.
  const std::uint32_t segment = Word(bytes, 1);
  const std::uint32_t offset = Word(bytes, 3);
  return {(segment * 16 + offset) & kAddressMask, Word(bytes, 5)};
}

// A short read without an error code means the file ended early, which is reported as 54.
int ReadFailureCode(const ReadResult& result) {
  return result.errorCode != 0 ? result.errorCode : kBadFileMode;
}

}  // namespace

ScreenImage::ScreenImage(FileSystem& files, TextScreen& screen, Lifetime& lifetime)
    : files_(files), screen_(screen), lifetime_(lifetime) {}

void ScreenImage::LoadScreenImage(ByteView fileName, std::source_location where) {
  OpenResult opened = files_.OpenForReading(fileName);
  if (!opened.file) {
    lifetime_.RunError(opened.errorCode != 0 ? opened.errorCode : kFileNotFound, where);
  }
  std::unique_ptr<File> file = std::move(opened.file);

  std::array<std::uint8_t, kHeaderBytes> headerBytes{};
  const ReadResult headerRead = file->Read(headerBytes);
  if (headerRead.count < kHeaderBytes) {
    file.reset();
    lifetime_.RunError(ReadFailureCode(headerRead), where);
  }
  const Header header = ParseHeader(headerBytes);

  std::array<std::uint8_t, kChunkBytes> chunk{};
  std::uint32_t address = header.address;
  std::size_t remaining = header.length;
  int failure = 0;
  while (remaining > 0 && failure == 0) {
    // A length of 5000 is read as 4096 bytes and then 904.
    const std::size_t asked = std::min(remaining, chunk.size());
    const ReadResult read = file->Read(std::span(chunk).first(asked));
    for (std::size_t i = 0; i < read.count; ++i) {
      Store(address, chunk[i]);
      address = (address + 1) & kAddressMask;
    }
    remaining -= read.count;
    if (read.count < asked) {
      failure = ReadFailureCode(read);
    }
  }
  file.reset();
  // Shown before a failure is raised, so the part that was stored is visible.
  screen_.Show();
  if (failure != 0) {
    lifetime_.RunError(failure, where);
  }
}

void ScreenImage::Store(std::uint32_t address, std::uint8_t value) {
  if (address < kColourMemoryAddress || address >= kColourMemoryAddress + kColourMemoryBytes) {
    return;  // memory that has no counterpart here
  }
  const std::uint32_t offset = address - kColourMemoryAddress;
  if (offset < kTextScreenBytes) {
    screen_.StoreByte(static_cast<int>(offset), value);
  } else {
    // Offsets past the text screen count from 0 again here.
    offScreen_[offset - kTextScreenBytes] = value;
  }
}

}  // namespace velqua
