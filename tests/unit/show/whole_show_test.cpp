// The whole show on the simulated machine with simulated time: the bundled
// picture, the random probes and figures, and the tune that ends it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "show/show.h"
#include "tests/unit/show/tune_schedule.h"

namespace velqua {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::size_t kPictureHeaderBytes = 7;

std::string BundledPicture() {
  std::ifstream file(std::string(VELQUA_SOURCE_DIR) + "/assets/VELQUA.SCR", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

CellGrid CellsOf(const std::string& picture) {
  CellGrid cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = {static_cast<std::uint8_t>(picture[kPictureHeaderBytes + 2 * i]),
                static_cast<std::uint8_t>(picture[kPictureHeaderBytes + 2 * i + 1])};
  }
  return cells;
}

// The cells an animation writes: each figure's own and the one above it.
bool IsAnimated(const CellGrid& picture, std::size_t index) {
  const auto isFigure = [&](std::size_t i) {
    return picture[i].character == '<' || picture[i].character == '>';
  };
  return isFigure(index) ||
         (index + kScreenColumns < picture.size() && isFigure(index + kScreenColumns));
}

struct ShowRun {
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  Console console{platform};
  Show show{console};
  std::string picture = BundledPicture();

  ShowRun() { machine.files.entries["VELQUA.SCR"].bytes = picture; }
  int Run() {
    return console.lifetime.StartProgram([this] { show.ShowLogo(); });
  }
};

// Every entry that sounded is the score's, back to back, up to the last one,
// which the end may have cut short.
void ExpectTheScoreUpToTheEnd(const SimulatedToneOutput& tone) {
  const auto sounded = SoundedEntriesAt(tone);
  const auto score = TuneScore();
  ASSERT_FALSE(sounded.empty());
  ASSERT_LE(sounded.size(), score.size());
  for (std::size_t i = 0; i + 1 < sounded.size(); ++i) {
    ASSERT_EQ(sounded[i].sound, score[i]) << "entry " << i;
    ASSERT_EQ(sounded[i + 1].startTick, sounded[i].startTick + sounded[i].sound.ticks)
        << "a break before entry " << i + 1;
  }
  const std::size_t last = sounded.size() - 1;
  EXPECT_EQ(sounded[last].sound.hz, score[last].hz);
  EXPECT_LE(sounded[last].sound.ticks, score[last].ticks);
  EXPECT_FALSE(tone.open) << "silenced at the end";
}

TEST(WholeShow, NobodyPressesAKeyAndTheTuneEndsTheShow) {
  ShowRun run;
  ASSERT_EQ(run.picture.size(), kPictureHeaderBytes + kScreenBytes);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.show.PhraseCounter, 12) << "OnMusicLow ran 11 times";

  const auto& tone = run.machine.tone;
  ExpectTheScoreUpToTheEnd(tone);
  // The end comes at the first step boundary after phrase 11's second note
  // (C sharp) began; in this run that is before the note is over, so the
  // closing half note never sounds.
  const auto sounded = SoundedEntriesAt(tone);
  const std::size_t csharp = EntriesBeforeTheEnd();
  ASSERT_EQ(sounded.size(), csharp + 1);
  EXPECT_EQ(sounded[csharp].sound.hz, 277);

  // The picture stays, in the colours the show set; nothing was cleared.
  const CellGrid picture = CellsOf(run.picture);
  for (std::size_t i = 0; i < picture.size(); ++i) {
    if (!IsAnimated(picture, i)) {
      ASSERT_EQ(run.machine.display.shown[i], picture[i]) << "cell " << i;
    }
  }
  EXPECT_EQ(run.machine.display.wholeClears, 0);
  EXPECT_EQ(run.console.screen.Foreground(), 15);
  EXPECT_EQ(run.console.screen.Background(), 0);
  EXPECT_EQ(run.machine.streams.output, "");
}

TEST(WholeShow, AKeyMidTuneEndsTheShowAndTheMusicWithIt) {
  ShowRun run;
  run.machine.keyboard.Script(10 * kSecond, PcKey{'q', 0x10});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_GE(run.show.PhraseCounter, 2);
  EXPECT_LE(run.show.PhraseCounter, 11);

  const auto& tone = run.machine.tone;
  ExpectTheScoreUpToTheEnd(tone);
  ASSERT_TRUE(tone.closedAtTick);
  EXPECT_LT(TickStartNanoseconds(*tone.closedAtTick), 11 * kSecond);
  EXPECT_GE(TickStartNanoseconds(*tone.closedAtTick + 1), 10 * kSecond);

  for (const Cell& cell : run.machine.display.shown) {
    ASSERT_EQ(cell, (Cell{32, 0x07})) << "cleared in grey on black";
  }
  EXPECT_EQ(run.machine.streams.output, "");
}

}  // namespace
}  // namespace velqua
