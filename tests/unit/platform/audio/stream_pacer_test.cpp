// The tune on its own clock, whatever the device's stream does, in simulated
// time: a sound server that plays a buffer in real time and asks for more,
// whose callbacks come late, stall or run at a wrong rate; and a driver
// with no device that calls back on its own wrong clock. What is checked is
// when each sample of the tune is heard, against the tune's clock.
#include "platform/audio/stream_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace velqua {
namespace {

constexpr std::int64_t kRate = 48'000;
constexpr std::int64_t kFrames = 512;
constexpr std::int64_t kTolerance = kFrames + kRate * StreamPacer::kToleranceMilliseconds / 1000;

std::int64_t Nanoseconds(double samples) {
  return static_cast<std::int64_t>(samples * 1e9 / static_cast<double>(kRate));
}

// A callback that comes `delaySamples` after the server asked.
struct Stall {
  std::int64_t atSample;
  std::int64_t delaySamples;
};

struct ServerCase {
  std::string name;
  double deviceRate;           // the device's samples per true sample
  std::int64_t bufferTarget;   // what the server keeps buffered
  std::int64_t jitterSamples;  // every callback late by up to this much
  std::vector<Stall> stalls;
  std::int64_t dropouts;  // that the pacer should find
  // What the server takes at the stream's start, before it settles to its
  // target (a prefill larger than what it holds from then on).
  std::int64_t prefill;
};

struct ServerRun {
  std::int64_t lateAtStart = 0;  // true time minus the tune's time heard, in samples
  std::int64_t lateAtEnd = 0;
  std::int64_t worstLate = 0;  // after the first second, against lateAtStart
  std::int64_t underruns = 0;
  std::int64_t dropouts = 0;
  std::int64_t lost = 0;
  std::int64_t held = 0;
};

// Plays `seconds` of true time sample by sample. The server plays one
// device sample per `deviceRate` true samples from its buffer and wakes the
// stream's thread whenever it holds less than its target; the thread, once
// it runs, calls back until the buffer is full again. A server that holds
// nothing stops playing (what it then plays late, it plays all the same).
ServerRun RunServer(const ServerCase& c, std::int64_t seconds) {
  struct Block {
    std::int64_t tuneStart;
    std::int64_t length;
    std::int64_t played = 0;
  };
  StreamPacer pacer(StreamPacer::DeviceClock::RealTime, kRate, kFrames);
  std::deque<Block> buffer;
  std::int64_t buffered = 0;
  std::int64_t target = std::max(c.prefill, c.bufferTarget);
  std::int64_t tunePosition = 0;
  std::int64_t callbackAt = 0;  // -1: none asked for
  double deviceClock = 0;
  bool dry = false;
  unsigned seed = 7;
  ServerRun run;
  for (std::int64_t t = 0; t < seconds * kRate; ++t) {
    // The stream's thread, once awake, fills the buffer up to the target.
    while (callbackAt == t && buffered < target) {
      const StreamPacer::Step step = pacer.Next(Nanoseconds(static_cast<double>(t)), kFrames);
      tunePosition += step.shiftSamples;
      buffer.push_back({tunePosition, kFrames});
      tunePosition += kFrames;
      buffered += kFrames;
    }
    if (callbackAt == t) {
      callbackAt = -1;
      target = c.bufferTarget;
    }
    if (callbackAt < 0 && buffered < target) {
      seed = seed * 1103515245u + 12345u;
      std::int64_t delay = c.jitterSamples > 0 ? (seed >> 8) % (c.jitterSamples + 1) : 0;
      for (const Stall& stall : c.stalls) {
        if (t >= stall.atSample && t < stall.atSample + stall.delaySamples) {
          delay = std::max(delay, stall.atSample + stall.delaySamples - t);
        }
      }
      callbackAt = t + std::max<std::int64_t>(1, delay);
    }
    deviceClock += c.deviceRate;
    while (deviceClock >= 1.0) {
      deviceClock -= 1.0;
      if (buffered == 0) {
        run.underruns += dry ? 0 : 1;
        dry = true;
        continue;
      }
      dry = false;
      Block& front = buffer.front();
      const std::int64_t late = t - (front.tuneStart + front.played);
      if (t == kRate) {
        run.lateAtStart = late;
      } else if (t > kRate) {
        run.worstLate = std::max(run.worstLate, std::abs(late - run.lateAtStart));
      }
      run.lateAtEnd = late;
      --buffered;
      if (++front.played == front.length) {
        buffer.pop_front();
      }
    }
  }
  run.dropouts = pacer.dropouts();
  run.lost = pacer.samplesLost();
  run.held = pacer.samplesHeld();
  return run;
}

const std::vector<ServerCase> kServers = {
    {"steady", 1.0, 2 * kFrames, 0, {}, 0, 0},
    {"late callbacks its buffer covers", 1.0, 4 * kFrames, 1400, {}, 0, 0},
    {"a large buffer, late callbacks", 1.0, 16 * kFrames, 7000, {}, 0, 0},
    // PipeWire's PulseAudio server took 53 ms at the start and held 39 to
    // 43 ms from then on.
    {"a prefill larger than the buffer kept", 1.0, 4 * kFrames, 300, {}, 0, 7 * kFrames},
    {"one stall of 100 ms", 1.0, 2 * kFrames, 0, {{5 * kRate, kRate / 10}}, 1, 0},
    {"three stalls, 60 to 500 ms",
     1.0,
     2 * kFrames,
     300,
     {{3 * kRate, kRate * 6 / 100}, {8 * kRate, kRate / 2}, {15 * kRate, kRate / 5}},
     3,
     0},
    {"a stall after a prefill", 1.0, 2 * kFrames, 0, {{5 * kRate, kRate / 10}}, 1, 5 * kFrames},
    {"a device clock 0.3 % slow", 0.997, 2 * kFrames, 0, {}, -1, 0},
    {"a device clock 0.3 % fast", 1.003, 2 * kFrames, 0, {}, 0, 0},
};

TEST(StreamPacer, KeepsTheTuneOnItsClockWhateverTheServerDoes) {
  for (const ServerCase& c : kServers) {
    SCOPED_TRACE(c.name);
    const ServerRun run = RunServer(c, 20);
    // Each sample of the tune heard as late as the first second's were, to
    // the pacer's tolerance, however late the stream's callbacks came.
    EXPECT_LE(std::abs(run.lateAtEnd - run.lateAtStart), kTolerance);
    if (c.dropouts >= 0) {
      EXPECT_EQ(run.dropouts, c.dropouts);
    } else {
      EXPECT_GT(run.dropouts, 0) << "a slow clock loses samples now and then";
    }
    if (c.stalls.empty() && c.deviceRate == 1.0) {
      EXPECT_EQ(run.lost + run.held, 0) << "a healthy stream is left alone";
      EXPECT_EQ(run.underruns, 0);
      EXPECT_LE(run.worstLate, c.jitterSamples + kFrames);
    }
    if (c.deviceRate > 1.0) {
      EXPECT_GT(run.held, 0) << "a fast clock waits for the tune";
    }
  }
}

// A driver with no device behind it calls back on its own clock (SDL's dummy
// sleeps 10.17 ms for a buffer of 10.67); the callback waits for the tune's
// clock, so that the tune keeps its pace and runs at most a buffer ahead. A
// driver that calls back late loses nothing: its stream (the disk driver's
// file) holds every sample of the tune.
TEST(StreamPacer, HoldsAnUntrustedClockToTheTune) {
  struct Driver {
    double period;   // true samples per sample of the stream
    double seconds;  // that 24.5 s of tune take
  };
  for (const Driver driver :
       {Driver{0.953, 24.5}, Driver{1.0, 24.5}, Driver{1.015, 24.5 * 1.015}}) {
    SCOPED_TRACE(driver.period);
    StreamPacer pacer(StreamPacer::DeviceClock::Untrusted, kRate, kFrames);
    double now = 0;  // true time in samples
    std::int64_t tune = 0;
    std::int64_t worstAhead = 0;
    const std::int64_t showSamples = 24'500 * kRate / 1000;
    while (tune < showSamples) {
      const StreamPacer::Step step = pacer.Next(Nanoseconds(now), kFrames);
      if (step.waitUntilNanoseconds >= 0) {
        now = std::max(now, static_cast<double>(step.waitUntilNanoseconds) * kRate / 1e9);
      }
      EXPECT_EQ(step.shiftSamples, 0) << "a sample of the tune left out";
      worstAhead = std::max(worstAhead, tune - static_cast<std::int64_t>(now));
      tune += kFrames;
      now += kFrames * driver.period;
    }
    EXPECT_LE(worstAhead, 1);
    EXPECT_NEAR(now / kRate, driver.seconds, driver.seconds * 0.001);
  }
}

}  // namespace
}  // namespace velqua
