#include "kit/files/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace velqua {
namespace {

// Sets a disposition for the test's length.
class Disposition {
 public:
  Disposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigaction(signal, &action, &saved_);
  }
  ~Disposition() { sigaction(signal_, &saved_, nullptr); }
  Disposition(const Disposition&) = delete;
  Disposition& operator=(const Disposition&) = delete;

 private:
  int signal_;
  struct sigaction saved_ {};
};

// Held, a signal waits as pending and is taken rather than delivered; one
// that was ignored when the hold began is not held at all, so that it
// vanishes as an ignored signal does (nohup).
TEST(EndingSignalsHeld, HoldsWhatEndsTheKitAndLeavesIgnoredSignalsIgnored) {
  for (const int signal :
       {SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGALRM, SIGXFSZ, SIGPROF, SIGPIPE, SIGRTMIN + 1}) {
    {
      const Disposition ignored(signal, SIG_IGN);
      const EndingSignalsHeld held;
      raise(signal);
      EXPECT_FALSE(held.Pending()) << strsignal(signal);
      EXPECT_EQ(held.Take(), std::nullopt) << strsignal(signal);
    }
    const Disposition standard(signal, SIG_DFL);
    const EndingSignalsHeld held;
    EXPECT_FALSE(held.Pending()) << strsignal(signal);
    raise(signal);
    EXPECT_TRUE(held.Pending()) << strsignal(signal);
    EXPECT_EQ(held.Take(), signal) << strsignal(signal);
    EXPECT_FALSE(held.Pending()) << strsignal(signal);
  }
}

}  // namespace
}  // namespace velqua
