// Job control: the show as a job of a shell, stopped, continued, sent to
// the background, or with its terminal's modes changed under it.
//
//   TSTP, TTIN, TTOU  A stop: Ctrl+Z where the keys keep their meaning,
//                     kill from outside, a read or write in the background.
//                     Not handled: left at their default and blocked in
//                     every thread, so that one sent stays pending. The
//                     keeper thread sees it pending (a signalfd it polls
//                     and never reads), gives the terminal back if in the
//                     foreground (in the background it is the shell's),
//                     then unblocks the stops in its own thread: the kernel
//                     takes the pending one and stops the job, unless a
//                     CONT came meanwhile, which throws a pending stop away
//                     as it would for a program without handlers. No CONT
//                     is lost: the program never sends a stop of its own
//                     after looking for one.
//   CONT              Continued after any stop, SIGSTOP's included: the
//                     handler tells the keeper, which in the foreground
//                     takes raw mode again and asks for a redraw; in the
//                     background (bg) it sends the job a TTOU, held like
//                     any other stop, so that the job stops again until it
//                     is brought back, rather than draw over the shell.
//   WINCH             The window changed size: a redraw at the new size.
//   PIPE              Nothing: a terminal that hung up fails its writes and
//                     the keyboard sees the hang-up.
//   (none)            Modes changed under the program (`stty sane` from
//                     another shell sends no signal): the keeper looks
//                     every 50 ms, whatever the main thread is doing, takes
//                     raw mode back and asks for a redraw.
//
// With TTOU blocked the terminal's driver lets a background tcsetattr or
// write through, and with TTIN blocked a background read fails (EIO), so
// raw mode is set only after a look at the foreground. A stop signal found
// ignored, held or handled elsewhere at start is left so. SIGSTOP itself
// cannot be caught: nothing is given back, and the CONT after it takes raw
// mode again.
//
// A request wakes the wait on WakeDescriptor(); the display takes what was
// asked for with TakeAttention().
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <thread>

#include "platform/posix/terminal_hold.h"

namespace velqua {

class JobControl {
 public:
  // Makes the wake descriptors; Failure() tells whether it could.
  explicit JobControl(TerminalHold& hold);
  // Ends the keeping if it still runs, and closes the descriptors.
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // On the main thread, before the handlers are installed (and before any
  // other thread is started from it): the stop signals at their default
  // are blocked, and the handler acts on this job's terminal.
  void Begin();
  // Raw mode taken on the calling thread, in the foreground; in the
  // background the job stops first until it is brought there. Then the
  // keeper starts; Failure() says why it could not.
  void Start();
  // The keeper stops and the handler acts on nothing: before the handlers
  // are removed and the terminal is given back.
  void End();
  // The stop signals as Begin found them, on the thread that called it,
  // once the terminal is given back: a stop still pending is taken now.
  void Release();

  // The errno of what could not be made (a wake descriptor, the stops'
  // signalfd, the keeper's thread); 0 when everything could.
  int Failure() const { return failure_; }

  // The handler of SIGCONT, SIGWINCH and SIGPIPE.
  static void OnSignal(int signal);

  // Readable (an eventfd) when a signal or the keeper asked for attention;
  // -1 if none could be made.
  int WakeDescriptor() const { return wakeRead_; }
  void DrainWake();

  struct Attention {
    bool resized = false;  // the window's size is to be asked again
    bool redraw = false;   // every cell is to be drawn anew
  };
  // What was asked for since the last call.
  Attention TakeAttention();

 private:
  bool TakeTerminal();
  void StopForPending();
  void LetStopsThrough();
  void Wake();
  void WakeKeeper();
  void Keep(unsigned seen);

  TerminalHold& hold_;
  pid_t self_ = 0;
  int wakeRead_ = -1;    // an eventfd: attention asked for
  int keeperWake_ = -1;  // an eventfd: a continue, or the end
  int stopsFd_ = -1;     // a signalfd on the held stops, polled, never read
  int failure_ = 0;
  bool began_ = false;
  sigset_t held_{};  // the stop signals blocked here
  sigset_t foundMask_{};
  int backgroundStop_ = 0;  // what stops the job in the background; 0: none
  std::atomic<unsigned> continues_{0};
  std::atomic<int> wanted_{0};  // raw mode to be taken once in the foreground
  std::atomic<int> resized_{0};
  std::atomic<int> redraw_{0};
  std::atomic<bool> stopping_{false};
  std::thread keeper_;
};

}  // namespace velqua
