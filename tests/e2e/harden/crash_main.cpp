// velqua_crash_test MODE MILLISECONDS: the real show on the real terminal,
// which a thread of its own brings down after the time, while the show
// runs: MODE segv writes to a page that forbids it (a real fault, which the
// sanitizers let through as one), abort calls std::abort,
// throw lets an exception escape the thread (std::terminate), fpe raises
// SIGFPE. For the end-to-end tests of the terminal given back after a crash.
#include <sys/mman.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "app/run_show.h"

namespace {

void Crash(const char* mode) {
  if (std::strcmp(mode, "segv") == 0) {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
  } else if (std::strcmp(mode, "abort") == 0) {
    std::abort();
  } else if (std::strcmp(mode, "throw") == 0) {
    throw std::runtime_error("forced by the crash test");
  } else if (std::strcmp(mode, "fpe") == 0) {
    std::raise(SIGFPE);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    return 2;
  }
  const char* mode = argv[1];
  const auto delay = std::chrono::milliseconds(std::atoi(argv[2]));
  std::thread([mode, delay] {
    std::this_thread::sleep_for(delay);
    Crash(mode);
  }).detach();

  return velqua::RunShowOnThisMachine();
}
