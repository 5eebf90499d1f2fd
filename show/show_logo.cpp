// The show's main flow: the picture, the drain of waiting keys, the random
// probes with their figure test, and the shutdown on a key.
#include "show/show.h"

namespace velqua {

Show::Show(Console& console) : console_(console), pacer_(console.platform.clock) {}

void Show::ShowLogo() {
  StartUp();
  SampleUntilKey();
  ShutDown();
}

void Show::StartUp() {
  Step();
  console_.image.LoadScreenImage(kPictureFileName);
  Step();
  console_.screen.SetColor(15, 0);
  Step();
  console_.random.SeedRandom(static_cast<double>(SecondsSinceMidnight(console_.platform.clock)));
  Step();
  Conversions::AssignString(KeyText, ByteView(" "));  // the drain polls at least once
  DrainKeys();
  Step();
  StartTune();
  Step();
  Conversions::AssignString(KeyText, ByteView(""));
}

// Every key typed before now is discarded; the loop ends at the first poll
// that finds none.
void Show::DrainKeys() {
  for (;;) {
    Step();
    if (KeyTextIsEmpty()) {
      return;
    }
    Step();
    Conversions::AssignString(KeyText, console_.keys.PollKey());
  }
}

void Show::SampleUntilKey() {
  do {
    Step();
    ProbeRow = Probe(24.0f);
    Step();
    ProbeColumn = Probe(80.0f);
    FigureTest();
    Step();
    Conversions::AssignString(KeyText, console_.keys.PollKey());
    Step();
  } while (KeyTextIsEmpty());
}

// A row 1 to range or a column 1 to range. The product and the sum are
// formed at the 64-bit-mantissa intermediate precision, so the floor of a
// value just below an integer is never rounded up to it.
std::int16_t Show::Probe(float range, std::source_location where) {
  const Real value = Real{console_.random.NextRandom(1.0f)} * range + 1.0f;
  return console_.conversions.RoundToInt16(Conversions::FloorReal(value), where);
}

// The cell is read again for the second test: a left figure's animation
// ends with "<" in the cell, so at most one animation runs per pass.
void Show::FigureTest() {
  TextScreen& screen = console_.screen;
  Step();
  if (screen.CharAt(ProbeRow, ProbeColumn, 0) == console_.conversions.FirstCharCode("<")) {
    Step();
    AnimateLeftFigure(ProbeRow, ProbeColumn);
  }
  Step();
  if (screen.CharAt(ProbeRow, ProbeColumn, 0) == console_.conversions.FirstCharCode(">")) {
    Step();
    AnimateRightFigure(ProbeRow, ProbeColumn);
  }
}

bool Show::KeyTextIsEmpty() const {
  return Conversions::CompareStrings(KeyText, "") == Ordering::Equal;
}

void Show::ShutDown() {
  Step();
  console_.screen.SetColor(7, 0);
  Step();
  console_.screen.ClearScreen();
  Step();
  console_.lifetime.EndProgram();
}

}  // namespace velqua
