// The real machine: display and keys on the controlling terminal, standard
// streams, clock, files and environment.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace velqua {

class PosixMachine {
 public:
  PosixMachine();
  ~PosixMachine();
  PosixMachine(const PosixMachine&) = delete;
  PosixMachine& operator=(const PosixMachine&) = delete;

  Platform MakePlatform(ToneOutput& tone);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace velqua
