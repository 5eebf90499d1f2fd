/*
 * Lays the replacement parts over the machine's, then runs one main procedure inside the console's
 * lifetime. PlayShow and Run differ only in that procedure. They share one flag, so either uses up
 * the stage.
 */
#include "stage/stage.h"

#include <stdexcept>
#include <utility>

namespace velqua {

namespace {

template <typename Part>
Part& Either(Part* replacement, Part& own) {
  return replacement != nullptr ? *replacement : own;
}

Platform WithParts(const Platform& machine, const StageParts& parts) {
  // The clock has no replacement: pauses and probe seed follow the machine's own.
  return Platform{
      Either(parts.display, machine.display), Either(parts.keyboard, machine.keyboard),
      Either(parts.streams, machine.streams), machine.clock,
      Either(parts.files, machine.files),     Either(parts.environment, machine.environment),
      Either(parts.tone, machine.tone)};
}

}  // namespace

// Relies on the members' declaration order: the console takes the finished platform_, and the show
// the finished console_.
Stage::Stage(const Platform& machine, StageOptions options)
    : platform_(WithParts(machine, options.parts)),
      console_(platform_, std::move(options.console)),
      show_(console_) {}

int Stage::PlayShow() {
  BeginOnce();
  return console_.lifetime.StartProgram([this] { show_.ShowLogo(); });
}

int Stage::Run(const std::function<void(Console&)>& mainProcedure) {
  BeginOnce();
  return console_.lifetime.StartProgram([this, &mainProcedure] { mainProcedure(console_); });
}

// The lifetime's end steps have run: a second start would find the
// services ended and skip its own end.
void Stage::BeginOnce() {
  if (begun_) {
    throw std::logic_error("a stage plays one program; build another for the next");
  }
  // Set before the program starts, so a start that throws still counts.
  begun_ = true;
}

}  // namespace velqua
