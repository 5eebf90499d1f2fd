/*
 * Music written to disk is compared byte for byte with the WAV file made in memory, and music too
 * long for the format has to be refused with nothing left behind. The fixture makes a fresh
 * temporary folder before a test and deletes it with its contents afterwards. The refusal test
 * relies on that: an empty folder at its end means no file was begun.
 */
#include "kit/music/wav_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/kit_error.h"
#include "kit/music/music_recording.h"
#include "kit/music/sample_rendering.h"
#include "kit/music/wav_file.h"
#include "platform/audio/tone_renderer.h"

namespace velqua {
namespace {

class WavOutputInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in the string it is given, so the pattern is a writable local
    // and holds the real folder name only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "velqua-wav-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(WavOutputInFolder, WrittenAsMadeIsTheWholeFile) {
  const MusicRecording recording = RecordMusic({"T60 L2 O3 C E G"});
  const std::string path = (folder_ / "out.wav").string();
  WriteWavOutput(path, recording, {});
  std::ifstream in(path, std::ios::binary);
  const ByteString written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, MakeWavFile(RenderRecording(recording), kToneSampleRateHz));
}

TEST_F(WavOutputInFolder, MusicTooLongForAWavFileIsRefusedBeforeWriting) {
  // One tone held for 30 million ticks: some 14 hours.
  MusicRecording recording;
  recording.entries.push_back({EntryKind::Note, 100, 440, 1});
  recording.endTick = 30'000'000;
  const std::string path = (folder_ / "long.wav").string();
  try {
    WriteWavOutput(path, recording, {});
    ADD_FAILURE() << "no failure";
  } catch (const KitFailure& failure) {
    // The limit follows from the 32-bit sizes in a WAV header: 2^32 bytes at 96000 bytes a second
    // last about 44739 s, which is 12 h 25 min.
    EXPECT_STREQ(failure.what(),
                 "the music lasts 14 h 18 min; a WAV file holds at most 12 h 25 min of "
                 "48000 Hz 16-bit sound");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

}  // namespace
}  // namespace velqua
