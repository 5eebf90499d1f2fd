// The layers as the includes of the source tree draw them: each folder
// includes only itself and the folders below it, and the pure ones (the
// parts every platform shares, the web's included) no header of an
// operating system or a library. A new folder takes its row here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace velqua {
namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* folder;
  bool pure;  // builds without any OS, SDL, FFmpeg or zlib header
  std::vector<const char*> below;
};

const Layer kLayers[] = {
    {"platform", true, {}},
    {"platform/terminal", true, {"platform"}},
    {"platform/audio", true, {"platform"}},
    {"platform/simulated", true, {"platform"}},
    {"platform/posix", false, {"platform", "platform/terminal"}},
    // The sound threads leave to the show's thread the signals the POSIX
    // platform's catalogue lists.
    {"platform/sdl", false, {"platform", "platform/audio", "platform/posix"}},
    // The browser: the page's bridge (emscripten) and the tick schedule the
    // simulated machine keeps; compat/ holds the C++ library's stand-ins.
    {"platform/web", false, {"platform", "platform/simulated"}},
    {"platform/web/compat", true, {}},
    {"console", true, {"platform"}},
    {"show", true, {"console", "platform"}},
    // The one place a show is put together: the console and the show over
    // any machine's parts, the simulated machine's scene.
    {"stage", true, {"show", "console", "platform", "platform/simulated"}},
    {"app", false, {"stage", "show", "platform", "platform/posix", "platform/sdl"}},
    {"", false, {"app"}},  // main.cpp
    {"kit", true, {}},     // what every kit job shares: how a command fails
    {"kit/art", true, {"kit", "console", "platform", "platform/terminal"}},
    // The outputs hold back the signals of the POSIX platform's catalogue.
    {"kit/files", false, {"kit", "console", "platform/posix"}},
    // A picture read once, the loader's placing its own: no machine, no file.
    {"kit/picture", true, {"kit", "kit/art", "console", "platform", "platform/terminal"}},
    {"kit/music",
     false,
     {"kit", "kit/picture", "kit/files", "stage", "console", "platform", "platform/simulated",
      "platform/audio", "platform/sdl"}},
    {"kit/raster",
     true,
     {"kit/art", "console", "platform", "platform/terminal", "platform/simulated"}},
    {"kit/media",
     false,
     {"kit", "kit/raster", "kit/music", "stage", "console", "platform", "platform/simulated",
      "platform/terminal", "platform/audio"}},
    {"kit/cli",
     false,
     {"kit", "kit/art", "kit/files", "kit/picture", "kit/music", "kit/raster", "kit/media", "stage",
      "console", "platform", "platform/simulated", "platform/posix"}},
    // The web edition's entry points: the show on the web platform, the
    // kit's readers and recorders, the worklet's synthesis.
    {"web",
     false,
     {"platform", "platform/web", "platform/simulated", "platform/terminal", "platform/audio",
      "console", "show", "stage", "kit/art", "kit/picture", "kit/music", "kit/raster",
      "kit/media"}},
};

// Files of a pure folder that are not part of its library: the font
// generator runs at build time and holds zlib.
const std::set<std::string> kBuildTools = {"kit/raster/make_pc_font.cpp"};

bool IsSource(const fs::path& path) {
  return path.extension() == ".cpp" || path.extension() == ".h";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// "FILE:LINE: what is wrong" for every include that breaks the layers.
std::vector<std::string> LayerFaults(const fs::path& root, std::span<const Layer> layers) {
  static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
  std::vector<std::string> faults;
  for (const Layer& layer : layers) {
    const fs::path folder = root / layer.folder;
    if (!fs::is_directory(folder)) {
      faults.push_back(std::string(layer.folder) + ": no such folder");
      continue;
    }
    const std::set<std::string> allowed(layer.below.begin(), layer.below.end());
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) {
        continue;
      }
      const std::string name = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); number++) {
        const std::string where = name + ":" + std::to_string(number) + ": ";
        std::smatch match;
        if (std::regex_search(line, match, quoted)) {
          const std::string target = FolderOf(match[1].str());
          if (target != layer.folder && allowed.count(target) == 0) {
            faults.push_back(where + "includes " + match[1].str());
          }
        } else if (layer.pure && kBuildTools.count(name) == 0 &&
                   std::regex_search(line, match, angled) &&
                   match[1].str().find_first_of("./") != std::string::npos) {
          faults.push_back(where + "a pure library includes <" + match[1].str() + ">");
        }
      }
    }
  }
  return faults;
}

std::string Lines(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) {
    all += text + "\n";
  }
  return all;
}

TEST(IncludeLayers, EachFolderIncludesOnlyItselfAndTheLayersBelow) {
  const std::vector<std::string> faults = LayerFaults(VELQUA_SOURCE_DIR, kLayers);
  EXPECT_TRUE(faults.empty()) << Lines(faults);
}

TEST(IncludeLayers, PureLayersStandOnPureLayersOnly) {
  std::map<std::string, bool> pure;
  for (const Layer& layer : kLayers) {
    pure[layer.folder] = layer.pure;
  }
  for (const Layer& layer : kLayers) {
    for (const char* below : layer.below) {
      ASSERT_TRUE(pure.count(below))
          << layer.folder << " stands on " << below << ", which has no row";
      EXPECT_TRUE(!layer.pure || pure[below]) << layer.folder << " is pure but stands on " << below;
    }
  }
}

// A layer reached again from itself would make two layers one.
TEST(IncludeLayers, NoLayerStandsOnItself) {
  std::map<std::string, std::vector<std::string>> below;
  for (const Layer& layer : kLayers) {
    below[layer.folder].assign(layer.below.begin(), layer.below.end());
  }
  for (const Layer& layer : kLayers) {
    std::vector<std::string> todo(below[layer.folder]);
    std::set<std::string> reached;
    while (!todo.empty()) {
      const std::string next = todo.back();
      todo.pop_back();
      ASSERT_NE(next, layer.folder) << layer.folder << " stands on itself";
      if (reached.insert(next).second) {
        todo.insert(todo.end(), below[next].begin(), below[next].end());
      }
    }
  }
}

// Every folder of program sources has its row, so that a new one cannot
// slip past the check.
TEST(IncludeLayers, EveryFolderOfSourcesHasItsRow) {
  std::set<std::string> rows;
  for (const Layer& layer : kLayers) {
    rows.insert(layer.folder);
  }
  const fs::path root = VELQUA_SOURCE_DIR;
  const std::set<std::string> elsewhere = {"tests", "bench", "assets", "doc"};
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::end(entry); ++entry) {
    const std::string name = fs::relative(entry->path(), root).generic_string();
    // A build tree (build*/, or the package build's obj-*/) holds CMake's
    // own sources.
    if (entry->is_directory() && (name.starts_with(".") || elsewhere.count(name) != 0 ||
                                  fs::exists(entry->path() / "CMakeCache.txt"))) {
      entry.disable_recursion_pending();
    } else if (entry->is_regular_file() && IsSource(entry->path())) {
      EXPECT_TRUE(rows.count(FolderOf(name))) << name << ": its folder has no row";
    }
  }
}

// "FILE:LINE: what it builds" for every place outside the stage that puts
// a show together itself: a console, a show or a lifetime of its own, or a
// program started on one. The console and the show define them; the
// stage is the one place that builds them for a caller.
std::vector<std::string> AssemblyOutsideTheStage(const fs::path& root,
                                                 std::span<const Layer> layers,
                                                 const std::set<std::string>& exempt) {
  static const std::regex builds(R"(\b(Console|Show|Lifetime)\s+\w+\s*[({]|\bStartProgram\s*\()");
  const std::set<std::string> owners = {"console", "show", "stage"};
  std::vector<std::string> places;
  for (const Layer& layer : layers) {
    if (owners.count(layer.folder) != 0 || !fs::is_directory(root / layer.folder)) {
      continue;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root / layer.folder)) {
      const std::string name = fs::relative(entry.path(), root).generic_string();
      if (!entry.is_regular_file() || !IsSource(entry.path()) || exempt.count(name) != 0) {
        continue;
      }
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); number++) {
        std::smatch match;
        if (std::regex_search(line, match, builds)) {
          places.push_back(name + ":" + std::to_string(number) + ": " + match[0].str());
        }
      }
    }
  }
  return places;
}

// Files of the program's folders allowed a console of their own: none today
// (the picture loader places the bytes itself).
const std::set<std::string> kOwnConsoles = {};

// The program's folders, and the benchmarks, which time the show and the
// console as the program runs them.
TEST(IncludeLayers, OnlyTheStagePutsAShowTogether) {
  std::vector<Layer> folders(std::begin(kLayers), std::end(kLayers));
  folders.push_back({"bench", false, {}});
  const std::vector<std::string> places =
      AssemblyOutsideTheStage(VELQUA_SOURCE_DIR, folders, kOwnConsoles);
  EXPECT_TRUE(places.empty()) << Lines(places);
}

struct TreeFile {
  const char* file;
  const char* text;
};

// A source tree of a few files in a folder of its own, gone with the test.
class ScratchTree {
 public:
  explicit ScratchTree(std::span<const TreeFile> files) {
    std::string pattern = (fs::temp_directory_path() / "velqua-layers-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("no scratch folder");
    }
    root_ = pattern;
    for (const TreeFile& file : files) {
      fs::create_directories((root_ / file.file).parent_path());
      std::ofstream(root_ / file.file) << file.text;
    }
  }
  ~ScratchTree() { fs::remove_all(root_); }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// The check itself, on a tree of a few files with one fault of each kind.
TEST(IncludeLayers, UpwardIncludesAndSystemHeadersInPureLayersAreFound) {
  const TreeFile files[] = {
      {"platform/cells.h", "#include <array>\n"},
      {"console/screen.h", "#include \"platform/cells.h\"\n#include \"show/show.h\"\n"},
      {"show/show.h", "#include \"console/screen.h\"\n  #  include \"platform/posix/tty.h\"\n"},
      {"show/flow.cpp", "#include \"show/show.h\"\n#include <unistd.h>\n#include <vector>\n"},
      {"platform/posix/tty.h", "#include <termios.h>\n#include \"platform/cells.h\"\n"},
  };
  const ScratchTree tree(files);
  const Layer layers[] = {
      {"platform", true, {}},
      {"platform/posix", false, {"platform"}},
      {"console", true, {"platform"}},
      {"show", true, {"console", "platform"}},
  };
  std::vector<std::string> faults = LayerFaults(tree.root(), layers);
  std::sort(faults.begin(), faults.end());
  const std::vector<std::string> expected = {
      "console/screen.h:2: includes show/show.h",
      "show/flow.cpp:2: a pure library includes <unistd.h>",
      "show/show.h:2: includes platform/posix/tty.h",
  };
  EXPECT_EQ(faults, expected);
}

// The assembly check on a small tree: each way of building one is found
// outside the stage, none inside it.
TEST(IncludeLayers, AShowPutTogetherOutsideTheStageIsFound) {
  const TreeFile files[] = {
      {"stage/stage.cpp", "Console console(platform);\nShow show{console};\n"},
      {"app/run.cpp", "  Console console(platform);\n  Console& other = console;\n"},
      {"web/page.cpp", "Show show{console};\nreturn console.lifetime.StartProgram(main);\n"},
      {"kit/rig.h", "  Lifetime lifetime(platform);\n"},
  };
  const ScratchTree tree(files);
  const Layer layers[] = {
      {"stage", true, {}}, {"app", false, {}}, {"web", false, {}}, {"kit", true, {}}};
  std::vector<std::string> places = AssemblyOutsideTheStage(tree.root(), layers, {});
  std::sort(places.begin(), places.end());
  const std::vector<std::string> expected = {
      "app/run.cpp:1: Console console(",
      "kit/rig.h:1: Lifetime lifetime(",
      "web/page.cpp:1: Show show{",
      "web/page.cpp:2: StartProgram(",
  };
  EXPECT_EQ(places, expected);
}

}  // namespace
}  // namespace velqua
