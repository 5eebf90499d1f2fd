// Runs the real binary on a pseudo-terminal and measures what the terminal
// receives:
//   velqua_pty_probe picture [--runs N] [--dir D] [--env NAME=value]... -- BINARY
//     time from the start of the process to the whole picture on the
//     terminal, over N runs (each then ended with SIGTERM, after --hold-ms,
//     default 0), and the bytes sent until then; each run's picture time
//     on the monotonic clock, to set against a recording of the sound;
//   velqua_pty_probe show [--dir D] [--env NAME=value]... -- BINARY
//     one whole show left to end with its tune: the time and bytes of the
//     picture, the interval between the frames of every animation against
//     its multiple of the pause, the bytes of each frame, CPU time against
//     wall time and peak resident memory, and the probing between two
//     dances (with --figures, the passes of the sampling loop a second);
//   velqua_pty_probe key [--runs N] [--dir D] [--env NAME=value]... -- BINARY
//     a key written to the terminal while the show probes, to the end of
//     the process, over N runs (use a picture with no figures, so that the
//     show is always between dances);
//   --figures N (any mode) first rewrites the folder's VELQUA.SCR keeping
//     only its first N figures in rows 2 to 24, the others made blanks.
// The folder must hold the VELQUA.SCR the program loads. Figures are
// printed as name=value lines.
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/animation_timing.h"
#include "bench/pty_session.h"
#include "bench/terminal_screen.h"

namespace velqua::bench {
namespace {

struct Options {
  std::string mode;
  int runs = 20;
  int figures = -1;  // -1: the picture as it is
  int holdMs = 0;
  std::string folder = ".";
  std::vector<std::string> environment{"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  std::vector<std::string> argv;
};

Options Parse(int argc, char** argv) {
  Options options;
  if (argc < 2) {
    throw std::runtime_error("usage: velqua_pty_probe picture|show [options] -- BINARY");
  }
  options.mode = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      options.argv.assign(argv + i + 1, argv + argc);
      break;
    }
    if (i + 1 >= argc) {
      throw std::runtime_error("missing value after " + arg);
    }
    if (arg == "--runs") {
      options.runs = std::stoi(argv[++i]);
    } else if (arg == "--figures") {
      options.figures = std::stoi(argv[++i]);
    } else if (arg == "--hold-ms") {
      options.holdMs = std::stoi(argv[++i]);
    } else if (arg == "--dir") {
      options.folder = argv[++i];
    } else if (arg == "--env") {
      options.environment.emplace_back(argv[++i]);
    } else {
      throw std::runtime_error("unknown option " + arg);
    }
  }
  if (options.argv.empty()) {
    throw std::runtime_error("no binary given after --");
  }
  return options;
}

// The characters of the picture's 80 x 25 cells, from its screen image file.
std::vector<std::uint8_t> PictureCharacters(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (file.size() < 7 + 4000) {
    throw std::runtime_error(path + " is not a whole-screen picture");
  }
  std::vector<std::uint8_t> characters(2000);
  for (std::size_t i = 0; i < 2000; ++i) {
    characters[i] = static_cast<std::uint8_t>(file[7 + 2 * i]);
  }
  return characters;
}

// Keeps the first `keep` figures of rows 2 to 24 (a figure in row 1 has no
// cell above it) and makes every other one a blank. Returns the figures kept.
int KeepFigures(const std::string& path, int keep) {
  std::string file;
  {
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int kept = 0;
  for (std::size_t cell = 0; cell < 2000 && 7 + 2 * cell < file.size(); ++cell) {
    char& code = file[7 + 2 * cell];
    if (code != '<' && code != '>') {
      continue;
    }
    if (cell >= 80 && cell < 24 * 80 && kept < keep) {
      kept++;
    } else {
      code = ' ';
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  return kept;
}

// Whether a figure's animation may have changed the cell: a figure's own
// cell or the one above it, in rows 1 to 24.
bool Animated(const std::vector<std::uint8_t>& characters, int cell, std::uint32_t shown) {
  const auto isFigure = [&](int at) {
    return at >= 0 && at < 24 * 80 &&
           (characters[static_cast<std::size_t>(at)] == '<' ||
            characters[static_cast<std::size_t>(at)] == '>');
  };
  const bool slashOrBlank = shown == '/' || shown == '\\' || shown == ' ' || shown == 0;
  return slashOrBlank && (isFigure(cell) || isFigure(cell + 80));
}

// Whether the terminal shows the picture: every printable ASCII character
// as itself, blanks as blanks, every other glyph as something; a figure
// may already be dancing.
bool ShowsPicture(const TerminalScreen& screen, const std::vector<std::uint8_t>& characters) {
  for (int cell = 0; cell < 2000; ++cell) {
    const std::uint8_t code = characters[static_cast<std::size_t>(cell)];
    const std::uint32_t shown = screen.CharAt(cell / 80, cell % 80);
    if (Animated(characters, cell, shown)) {
      continue;
    }
    const bool blank = shown == 0 || shown == ' ' || shown == 0xA0;
    if (code > 0x20 && code < 0x7F                  ? shown != code
        : code == 0x20 || code == 0 || code == 0xFF ? !blank
                                                    : blank) {
      return false;
    }
  }
  return true;
}

// Splits what one read brought at the ends of synchronized updates, so that
// each piece is one update of the screen.
std::vector<std::string> Updates(const std::string& bytes) {
  static constexpr std::string_view kEnd = "\x1b[?2026l";
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t end = bytes.find(kEnd, from);
    const std::size_t to = end == std::string::npos ? bytes.size() : end + kEnd.size();
    pieces.push_back(bytes.substr(from, to - from));
    from = to;
  }
  return pieces;
}

struct PictureTiming {
  std::int64_t nanoseconds = -1;  // -1: never complete
  std::size_t bytes = 0;
};

// Reads until the terminal shows the whole picture (or the time-out).
PictureTiming AwaitPicture(PtySession& session, TerminalScreen& screen,
                           const std::vector<std::uint8_t>& characters, int timeoutMs) {
  PictureTiming timing;
  const std::int64_t deadline = NowNanoseconds() + std::int64_t{timeoutMs} * 1'000'000;
  while (NowNanoseconds() < deadline && !session.Closed()) {
    auto chunk = session.Read(50);
    if (!chunk) {
      continue;
    }
    timing.bytes += chunk->bytes.size();
    session.Write(screen.Feed(chunk->bytes));
    if (ShowsPicture(screen, characters)) {
      timing.nanoseconds = chunk->nanoseconds;
      return timing;
    }
  }
  return timing;
}

double Milliseconds(std::int64_t ns) {
  return static_cast<double>(ns) * 1e-6;
}

int MeasurePicture(const Options& options) {
  const auto characters = PictureCharacters(options.folder + "/VELQUA.SCR");
  std::vector<double> times;
  std::vector<double> cpu;  // of each run, from its start to its end by SIGTERM
  std::size_t bytes = 0;
  for (int run = 0; run < options.runs; ++run) {
    PtySession session(options.argv, options.folder, options.environment);
    TerminalScreen screen;
    const PictureTiming timing = AwaitPicture(session, screen, characters, 5000);
    const std::int64_t holdUntil = NowNanoseconds() + std::int64_t{options.holdMs} * 1'000'000;
    while (NowNanoseconds() < holdUntil && !session.Closed()) {
      if (auto chunk = session.Read(10)) {
        session.Write(screen.Feed(chunk->bytes));
      }
    }
    session.Signal(SIGTERM);
    cpu.push_back(session.Finish(5000).cpuSeconds * 1e3);
    if (timing.nanoseconds < 0) {
      std::fprintf(stderr, "run %d: the picture never stood whole on the terminal\n", run);
      return 1;
    }
    times.push_back(Milliseconds(timing.nanoseconds));
    std::printf("picture_monotonic_ns_run=%lld\n",
                static_cast<long long>(session.startNanoseconds() + timing.nanoseconds));
    bytes = timing.bytes;
  }
  std::sort(times.begin(), times.end());
  std::printf(
      "picture_runs=%zu\npicture_ms_min=%.2f\npicture_ms_median=%.2f\npicture_ms_max=%.2f\n",
      times.size(), times.front(), times[times.size() / 2], times.back());
  std::printf("picture_bytes=%zu\n", bytes);
  std::sort(cpu.begin(), cpu.end());
  std::printf("picture_run_cpu_ms_median=%.1f\n", cpu[cpu.size() / 2]);
  return 0;
}

int MeasureShow(const Options& options) {
  const auto characters = PictureCharacters(options.folder + "/VELQUA.SCR");
  PtySession session(options.argv, options.folder, options.environment);
  TerminalScreen screen;
  const PictureTiming picture = AwaitPicture(session, screen, characters, 5000);
  if (picture.nanoseconds < 0) {
    std::fprintf(stderr, "the picture never stood whole on the terminal\n");
    return 1;
  }
  AnimationTiming animations(screen, characters);
  animations.Update(picture.nanoseconds, 0);
  while (!session.Closed()) {
    auto chunk = session.Read(1000);
    if (!chunk) {
      continue;
    }
    for (const auto& piece : Updates(chunk->bytes)) {
      session.Write(screen.Feed(piece));
      animations.Update(chunk->nanoseconds, piece.size());
    }
  }
  const Ending ending = session.Finish(5000);
  std::printf("picture_ms=%.2f\npicture_bytes=%zu\n", Milliseconds(picture.nanoseconds),
              picture.bytes);
  // For setting the picture against a recording of the sound.
  std::printf("start_monotonic_ns=%lld\npicture_monotonic_ns=%lld\n",
              static_cast<long long>(session.startNanoseconds()),
              static_cast<long long>(session.startNanoseconds() + picture.nanoseconds));
  animations.Print();
  const auto& gaps = animations.ProbingGapsMs();
  if (options.figures > 0 && !gaps.empty()) {
    // A probe lands on one of the figures with chance figures / 1920; the
    // gaps average 1920 / figures passes.
    double total = 0;
    for (const double gap : gaps) {
      total += gap;
    }
    const double meanSeconds = total / static_cast<double>(gaps.size()) * 1e-3;
    std::printf("passes_per_second=%.0f\n", 1920.0 / options.figures / meanSeconds);
  }
  std::printf("exit_status=%d\nwall_s=%.3f\ncpu_s=%.3f\ncpu_percent=%.3f\nmax_rss_kb=%ld\n",
              ending.status, Milliseconds(ending.wallNanoseconds) * 1e-3, ending.cpuSeconds,
              100.0 * ending.cpuSeconds / (Milliseconds(ending.wallNanoseconds) * 1e-3),
              ending.maxResidentKilobytes);
  return 0;
}

// The time from a key written to the terminal to the end of the process.
int MeasureKey(const Options& options) {
  const auto characters = PictureCharacters(options.folder + "/VELQUA.SCR");
  std::vector<double> times;
  std::vector<double> cpu;
  std::vector<double> clearTimes;  // the key to the cleared screen
  unsigned seed = 13;
  for (int run = 0; run < options.runs; ++run) {
    PtySession session(options.argv, options.folder, options.environment);
    TerminalScreen screen;
    if (AwaitPicture(session, screen, characters, 5000).nanoseconds < 0) {
      std::fprintf(stderr, "run %d: the picture never stood whole on the terminal\n", run);
      return 1;
    }
    // Some time into the probing, never the same moment of a burst.
    seed = seed * 1103515245u + 12345u;
    const std::int64_t at = NowNanoseconds() + 1'000'000'000 + (seed >> 8) % 500'000'000;
    while (NowNanoseconds() < at) {
      session.Read(1);
    }
    const std::int64_t pressed = NowNanoseconds();
    session.Write("q");
    std::optional<Ending> ending;
    std::optional<std::int64_t> cleared;
    const std::int64_t giveUp = pressed + 5'000'000'000;
    while (!ending && NowNanoseconds() < giveUp) {
      if (auto chunk = session.Read(0);
          chunk && !cleared && chunk->bytes.find("\x1b[2J") != std::string::npos) {
        cleared = NowNanoseconds();
      }
      ending = session.Ended();
    }
    if (!ending) {
      std::fprintf(stderr, "run %d: the key did not end the show\n", run);
      return 1;
    }
    times.push_back(Milliseconds(NowNanoseconds() - pressed));
    if (cleared) {
      clearTimes.push_back(Milliseconds(*cleared - pressed));
    }
    cpu.push_back(ending->cpuSeconds * 1e3);
  }
  std::sort(times.begin(), times.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("key_runs=%zu\nkey_exit_ms_median=%.2f\nkey_exit_ms_max=%.2f\n", times.size(),
              times[times.size() / 2], times.back());
  std::printf("key_run_cpu_ms_median=%.1f\n", cpu[cpu.size() / 2]);
  if (!clearTimes.empty()) {
    std::sort(clearTimes.begin(), clearTimes.end());
    std::printf("key_clear_ms_median=%.2f\nkey_clear_ms_max=%.2f\n",
                clearTimes[clearTimes.size() / 2], clearTimes.back());
  }
  return 0;
}

}  // namespace
}  // namespace velqua::bench

int main(int argc, char** argv) {
  try {
    const auto options = velqua::bench::Parse(argc, argv);
    if (options.figures >= 0) {
      velqua::bench::KeepFigures(options.folder + "/VELQUA.SCR", options.figures);
    }
    if (options.mode == "key") {
      return velqua::bench::MeasureKey(options);
    }
    if (options.mode == "picture") {
      return velqua::bench::MeasurePicture(options);
    }
    if (options.mode == "show") {
      return velqua::bench::MeasureShow(options);
    }
    throw std::runtime_error("unknown mode " + options.mode);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velqua_pty_probe: %s\n", e.what());
    return 2;
  }
}
