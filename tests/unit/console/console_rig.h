// A fresh set of console services on a fresh simulated machine.
#pragma once

#include <functional>

#include "console/console.h"
#include "platform/simulated/simulated_machine.h"

namespace velqua {

struct ConsoleRig {
  SimulatedMachine machine;
  Platform platform = machine.MakePlatform();
  Console console{platform};

  // Runs the body as the main procedure; the exit code of the end it took.
  int Run(const std::function<void()>& body) {
    return console.lifetime.StartProgram([&] {
      body();
      console.lifetime.EndProgram();
    });
  }
  // The same with standard output redirected, so that an error ends the run
  // without the key prompt.
  int RunQuietly(const std::function<void()>& body) {
    machine.streams.outputIsConsole = false;
    return Run(body);
  }
};

}  // namespace velqua
