// The tone output's time bases on this kind of machine: the silent timer
// thread when no device opens, SDL's disk driver when a user picks it, and
// no library talking to the terminal on the way. Correctness only: how
// punctual the ticks are is measured, not tested.
#include "platform/sdl/sdl_tone_output.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/offline_tone_output.h"
#include "tests/unit/platform/audio/tone_schedule_client.h"

namespace velqua {
namespace {

using testing::ToneEntry;
using testing::ToneScheduleClient;

constexpr const char* kNoLibrary = "libvelqua-no-such-library.so";

const std::vector<ToneEntry> kTune = {{7, 523}, {1, 0}, {7, 659}, {1, 0}, {14, 784}, {2, 0}};

// SDL's disk driver, unpaced, writing to the file while it lives.
class DiskDriver {
 public:
  explicit DiskDriver(const std::filesystem::path& capture) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
  ~DiskDriver() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
  }
  DiskDriver(const DiskDriver&) = delete;
  DiskDriver& operator=(const DiskDriver&) = delete;
};

// Sends the process's standard error to a file while it lives.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::filesystem::path& file)
      : file_(file), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    std::FILE* sink = std::fopen(file.c_str(), "w");
    dup2(fileno(sink), STDERR_FILENO);
    std::fclose(sink);
  }
  ~CapturedStandardError() { Restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  std::string Text() {
    Restore();
    std::ifstream in(file_);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  void Restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
  }
  std::filesystem::path file_;
  int saved_;
};

// Lets the given number of ticks pass on the tick clock, run by a silent
// time base of another output: the span in which a time base of the output
// under test, were it running, would have run as many. Spans are counted in
// ticks, not milliseconds, so a slow machine stretches both alike.
void TicksPassElsewhere(int count) {
  ToneScheduleClient witness(kTune, true);
  SdlToneOutput other(kNoLibrary);
  other.Open(witness);
  while (witness.ticks.load() < count) {
    other.AwaitTick();
  }
  other.Close();
}

// No tick of the client's runs after the output's Close, while ten of the
// silent time base's wake-ups pass (it runs the due ticks every few).
void ExpectNoTickAfterClose(const ToneScheduleClient& client) {
  const std::int64_t atClose = client.ticks.load();
  TicksPassElsewhere(40);
  EXPECT_EQ(client.ticks.load(), atClose) << "a tick ran after Close";
}

std::filesystem::path TempFile(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("velqua-" + std::to_string(getpid()) + "-" + name);
}

TEST(SilentTimeBase, RunsTheTicksWhenNoDeviceOpens) {
  ToneScheduleClient client(kTune, /*repeat=*/true);
  SdlToneOutput output(kNoLibrary);
  output.Open(client);
  for (int i = 0; i < 20; ++i) {
    const std::int64_t before = client.ticks.load();
    output.AwaitTick();
    EXPECT_GT(client.ticks.load(), before);
  }
  EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::Silent);
  output.Close();
  ExpectNoTickAfterClose(client);
  output.AwaitTick();  // returns at once: no time base any more
  EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::None);
}

TEST(SilentTimeBase, AwaitTickWakesItFromIdle) {
  ToneScheduleClient client({});  // every tick finds the process off
  SdlToneOutput output(kNoLibrary);
  output.Open(client);
  for (int i = 1; i <= 5; ++i) {
    output.AwaitTick();
    EXPECT_GE(client.ticks.load(), i);
  }
  output.Wake();
  output.Close();
}

TEST(SilentTimeBase, OpensAgainAfterClose) {
  ToneScheduleClient client(kTune, true);
  SdlToneOutput output(kNoLibrary);
  for (int round = 0; round < 3; ++round) {
    output.Open(client);
    output.AwaitTick();
    output.Close();
  }
  EXPECT_GE(client.ticks.load(), 3);
}

// No tick at all: nothing wanted the ticks between Open and Close, and none
// runs after it, nor from an AwaitTick on the closed output.
TEST(SilentTimeBase, CloseRightAfterOpenRunsNoTick) {
  ToneScheduleClient client(kTune, true);
  {
    SdlToneOutput output(kNoLibrary);
    output.Open(client);
    output.Close();
    EXPECT_EQ(client.ticks.load(), 0) << "a tick ran between Open and Close";
    ExpectNoTickAfterClose(client);
    output.AwaitTick();
  }
  EXPECT_EQ(client.ticks.load(), 0);
}

// With SDL2 loaded and whatever sound this machine has (here: none), the
// ticks run and nothing reaches standard error, ALSA's complaints included.
TEST(SdlToneOutput, KeepsLibrariesOffTheTerminal) {
  ToneScheduleClient client({{1, 0}}, true);  // silence, should a device play it
  const auto file = TempFile("stderr.txt");
  std::string written;
  {
    CapturedStandardError captured(file);
    SdlToneOutput output;
    output.Open(client);
    for (int i = 0; i < 10; ++i) {
      output.AwaitTick();
    }
    EXPECT_NE(output.timeBase(), SdlToneOutput::TimeBase::None);
    output.Close();
    written = captured.Text();
  }
  std::filesystem::remove(file);
  EXPECT_GE(client.ticks.load(), 10);
  EXPECT_EQ(written, "");
}

// SDL's disk driver, unpaced, stands in for a sound card: what the device
// was given is, sample for sample, what the offline renderer makes of the
// same ticks.
TEST(SdlToneOutput, PlaysWhatTheOfflineRendererRenders) {
  const auto capture = TempFile("capture.raw");
  ToneScheduleClient client(kTune, true);
  {
    const DiskDriver driver(capture);
    SdlToneOutput output;
    output.Open(client);
    while (client.ticks.load() < 3000) {
      output.AwaitTick();
    }
    EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::Device);
    output.Close();
  }

  std::ifstream in(capture, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::filesystem::remove(capture);
  std::vector<float> played(bytes.size() / sizeof(float));
  std::memcpy(played.data(), bytes.data(), played.size() * sizeof(float));
  // Until it is started, the paused device plays silence of its own, and so
  // does it from Close on; the tune starts with a tone, half-way up its
  // first edge.
  const auto sounding = [](float sample) { return sample != 0.0f; };
  played.erase(std::find_if(played.rbegin(), played.rend(), sounding).base(), played.end());
  played.erase(played.begin(), std::find_if(played.begin(), played.end(), sounding));
  ASSERT_GE(played.size(), 200'000u);  // 3000 ticks of 82.4 samples at least

  ToneScheduleClient again(kTune, true);
  OfflineToneOutput offline;
  offline.Open(again);
  offline.RenderSamples(static_cast<std::int64_t>(played.size()));
  const auto rendered = offline.samples();
  std::size_t firstDifference = 0;
  while (firstDifference < played.size() && played[firstDifference] == rendered[firstDifference]) {
    ++firstDifference;
  }
  EXPECT_EQ(firstDifference, played.size()) << "the first differing sample";
}

// The device opens only once the ticks are wanted, so that the tune's first
// tick is the device's first sample rather than one behind a buffer of
// silence: before that, nothing has opened it.
TEST(SdlToneOutput, OpensTheDeviceWhenTheTicksAreWanted) {
  const auto capture = TempFile("wanted.raw");
  std::filesystem::remove(capture);
  ToneScheduleClient client(kTune, true);
  {
    const DiskDriver driver(capture);
    SdlToneOutput output;
    output.Open(client);
    TicksPassElsewhere(60);  // some 100 ms: SDL loaded and started meanwhile
    EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::None);
    EXPECT_FALSE(std::filesystem::exists(capture)) << "the device opened before it was wanted";
    EXPECT_EQ(client.ticks.load(), 0);
    output.AwaitTick();
    EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::Device);
    EXPECT_TRUE(std::filesystem::exists(capture));
    output.Close();
  }
  std::filesystem::remove(capture);
}

// SDL as it behaves before a sound server that stops answering, chosen by
// UNRESPONSIVE_SDL while this lives.
class UnresponsiveSdl {
 public:
  explicit UnresponsiveSdl(const char* mode) { setenv("UNRESPONSIVE_SDL", mode, 1); }
  ~UnresponsiveSdl() { unsetenv("UNRESPONSIVE_SDL"); }
  UnresponsiveSdl(const UnresponsiveSdl&) = delete;
  UnresponsiveSdl& operator=(const UnresponsiveSdl&) = delete;
};

// Runs the step, and ends the test program if it has not returned after a
// time far beyond any wait the output allows itself: a step that never
// returns is the fault looked for, and nothing after it could run.
template <typename Step>
void MustReturn(const char* what, Step step) {
  auto returned = std::make_shared<std::promise<void>>();
  std::future<void> done = returned->get_future();
  std::thread([step, returned] {
    step();
    returned->set_value();
  }).detach();
  if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    std::fprintf(stderr, "FAIL: %s never returned\n", what);
    std::_Exit(1);
  }
}

// Close returns, with the library's thread left, and no tick runs after it.
void ClosesLeavingTheLibraryBehind(SdlToneOutput& output, ToneScheduleClient& client) {
  MustReturn("Close", [&output] { output.Close(); });
  EXPECT_TRUE(output.LeftWorkBehind());
  ExpectNoTickAfterClose(client);
}

TEST(SdlToneOutput, ASoundLibraryThatNeverStartsHoldsUpNeitherTheTicksNorClose) {
  const UnresponsiveSdl sdl("init");
  ToneScheduleClient client(kTune, true);
  SdlToneOutput output(VELQUA_UNRESPONSIVE_SDL);
  output.Open(client);
  MustReturn("AwaitTick", [&output] { output.AwaitTick(); });
  EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::Silent);
  ClosesLeavingTheLibraryBehind(output, client);
  // The library still holds its thread: the next time base is silent, and
  // the library is not called again.
  output.Open(client);
  MustReturn("AwaitTick after the library was left", [&output] { output.AwaitTick(); });
  EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::Silent);
  MustReturn("Close after the library was left", [&output] { output.Close(); });
}

TEST(SdlToneOutput, ADeviceThatStallsGivesItsTicksToTheSilentTimeBase) {
  const UnresponsiveSdl sdl("stall");
  ToneScheduleClient client(kTune, true);
  SdlToneOutput output(VELQUA_UNRESPONSIVE_SDL);
  output.Open(client);
  MustReturn("AwaitTick", [&output] { output.AwaitTick(); });
  EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::Device);
  // Ten callbacks of 512 samples run some 60 ticks; the rest are the silent
  // time base's.
  MustReturn("the ticks after the device stalled", [&output, &client] {
    while (client.ticks.load() < 300) {
      output.AwaitTick();
    }
  });
  EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::Silent);
  ClosesLeavingTheLibraryBehind(output, client);
}

// The fake device of UNRESPONSIVE_SDL=manual, which calls back only when
// told: the test's own thread makes each callback, so that it knows which
// come after the output began to close.
class ManualDevice {
 public:
  ManualDevice() : library_(dlopen(VELQUA_UNRESPONSIVE_SDL, RTLD_NOW)) {
    if (library_ != nullptr) {
      open_ = reinterpret_cast<int (*)()>(dlsym(library_, "UnresponsiveSdlDeviceOpen"));
      callBack_ = reinterpret_cast<int (*)()>(dlsym(library_, "UnresponsiveSdlCallBack"));
    }
  }
  ~ManualDevice() {
    if (library_ != nullptr) {
      dlclose(library_);
    }
  }
  ManualDevice(const ManualDevice&) = delete;
  ManualDevice& operator=(const ManualDevice&) = delete;

  bool Usable() const { return open_ != nullptr && callBack_ != nullptr; }
  bool Open() const { return open_() != 0; }
  // One callback now; false when the device is closed or paused.
  bool CallBack() const { return callBack_() != 0; }

 private:
  void* library_;
  int (*open_)() = nullptr;
  int (*callBack_)() = nullptr;
};

// Every callback that comes once Close has begun gives the device silence
// and runs no tick, however many the device makes until it is paused.
TEST(SdlToneOutput, NoTickRunsOnceCloseBegins) {
  const UnresponsiveSdl sdl("manual");
  const ManualDevice device;
  ASSERT_TRUE(device.Usable()) << dlerror();
  ToneScheduleClient client(kTune, true);
  SdlToneOutput output(VELQUA_UNRESPONSIVE_SDL);
  output.Open(client);
  output.Wake();  // the ticks are wanted: the device opens
  MustReturn("the device's open", [&device] {
    while (!device.Open()) {
      std::this_thread::yield();
    }
  });
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(device.CallBack());
  }
  EXPECT_EQ(output.timeBase(), SdlToneOutput::TimeBase::Device);
  ASSERT_GT(client.ticks.load(), 0) << "the device's callbacks ran no tick";

  std::atomic<bool> closed{false};
  std::thread closer([&output, &closed] {
    output.Close();
    closed = true;
  });
  // Close decides first that nobody runs the ticks any more.
  MustReturn("the start of Close", [&output] {
    while (output.timeBase() == SdlToneOutput::TimeBase::Device) {
      std::this_thread::yield();
    }
  });
  const std::int64_t atClose = client.ticks.load();
  int afterClose = 0;
  MustReturn("Close", [&device, &closed, &afterClose] {
    while (!closed.load()) {
      afterClose += device.CallBack() ? 1 : 0;
    }
  });
  closer.join();
  EXPECT_GT(afterClose, 0) << "Close played nothing out";
  EXPECT_EQ(client.ticks.load(), atClose) << "a tick ran after Close began";
  EXPECT_FALSE(output.LeftWorkBehind());
}

}  // namespace
}  // namespace velqua
