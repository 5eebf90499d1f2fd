// A redirected standard input that is a pipe: its looks never wait for the
// writer. The test puts a pipe of its own on descriptor 0 and puts the
// descriptor back afterwards.
#include "platform/posix/posix_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/look_pace.h"
#include "platform/posix/posix_clock.h"

namespace velqua {
namespace {

class PipeOnInput : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    writer_ = fds[1];
    saved_ = dup(0);
    ASSERT_GE(saved_, 0);
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
  }
  void TearDown() override {
    CloseWriter();
    dup2(saved_, 0);
    close(saved_);
  }
  void CloseWriter() {
    if (writer_ >= 0) {
      close(writer_);
      writer_ = -1;
    }
  }
  // Looks until something other than nothing comes (the watch thread has
  // to be scheduled to see it), or a generous while.
  static InputLook LookUntilSomething(PosixStreams& streams) {
    const std::int64_t giveUp = MonotonicNowNanoseconds() + 10'000'000'000;
    InputLook look;
    while ((look = streams.ReadInputByte()).kind == InputLook::Kind::Nothing &&
           MonotonicNowNanoseconds() < giveUp) {
    }
    return look;
  }

  int writer_ = -1;
  int saved_ = -1;
};

TEST_F(PipeOnInput, NothingYetThenTheByteThenTheEnd) {
  using Kind = InputLook::Kind;
  PosixStreams streams(nullptr);
  for (int look = 0; look < 2 * kLooksPerBurst; ++look) {
    ASSERT_EQ(streams.ReadInputByte(), InputLook{Kind::Nothing});
  }
  ASSERT_EQ(write(writer_, "k", 1), 1);
  EXPECT_EQ(LookUntilSomething(streams), (InputLook{Kind::Byte, 'k'}));
  EXPECT_EQ(streams.ReadInputByte(), InputLook{Kind::Nothing});
  CloseWriter();
  EXPECT_EQ(LookUntilSomething(streams), InputLook{Kind::End});
  EXPECT_EQ(streams.ReadInputByte(), InputLook{Kind::End});
}

// The descriptor is the starting shell's too: it is never made
// non-blocking.
TEST_F(PipeOnInput, TheSharedDescriptorKeepsItsFlags) {
  const int before = fcntl(0, F_GETFL);
  PosixStreams streams(nullptr);
  streams.ReadInputByte();
  EXPECT_EQ(fcntl(0, F_GETFL), before);
}

}  // namespace
}  // namespace velqua
