/*
 * Runs a program that ends itself at once on a virtual machine, and checks that StartProgram still
 * returns to its caller, with code 0 and nothing written.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/virtual/virtual_machine.h"

namespace velqua {
namespace {

TEST(Lifetime, PlainEndExitsWithZeroAndNoOutput) {
  VirtualMachine machine;
  Platform platform = machine.MakePlatform();
  Console console(platform);
  const int code = console.lifetime.StartProgram([&] { console.lifetime.EndProgram(); });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(machine.streams.output, "");
  EXPECT_TRUE(console.lifetime.terminating);
  EXPECT_FALSE(machine.streams.breakSuspended);
}

}  // namespace
}  // namespace velqua
