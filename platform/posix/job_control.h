// Job control: the show as a job of a shell, stopped, continued, sent to
// the background, or with its terminal's modes changed under it. What each
// signal does, on the program's main thread (every other thread blocks
// them all):
//
//   TSTP, TTIN, TTOU  A stop: Ctrl+Z where the keys keep their meaning,
//                     kill from outside, a read or write in the background.
//                     In the foreground the terminal is given back first
//                     (in the background it is the shell's already). Then
//                     the job stops, unless a CONT came while this was
//                     done: that CONT cancels the stop, as it would for a
//                     program without handlers.
//   CONT              Continued after any stop, SIGSTOP's included. In the
//                     foreground raw mode is taken again and a redraw asked
//                     for; in the background (bg) the job stops again until
//                     it is brought back, rather than draw over the shell.
//   WINCH             The window changed size: a redraw at the new size.
//   PIPE              Nothing: a terminal that hung up fails its writes and
//                     the keyboard sees the hang-up.
//   (none)            Modes changed under the program (`stty sane` from
//                     another shell sends no signal): a keeper thread looks
//                     every 50 ms, whatever the main thread is doing, takes
//                     raw mode back and asks for a redraw.
//
// A request wakes the wait on WakeDescriptor(); the display takes what was
// asked for with TakeAttention(). SIGSTOP itself cannot be caught: nothing
// is given back, and the CONT after it takes raw mode again.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/posix/terminal_hold.h"

namespace velqua {

class JobControl {
 public:
  // Makes the wake descriptor; Failure() tells whether it could.
  explicit JobControl(TerminalHold& hold);
  // Ends the keeping if it still runs, and closes the wake descriptor.
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // From now on the handler acts on this job's terminal and the keeper
  // keeps its raw mode once it is taken. Called once, before the handlers
  // are installed; false (Failure() says why) when no keeper could run.
  bool Begin();
  // The keeper stops and the handler acts on nothing: before the handlers
  // are removed and the terminal is given back.
  void End();

  // The errno of what could not be made (the wake descriptor, the keeper's
  // thread); 0 when everything could.
  int Failure() const { return failure_; }

  // The handler of SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT, SIGWINCH and SIGPIPE.
  static void OnSignal(int signal);

  // Readable when a signal or the keeper asked for attention; -1 if none
  // could be made.
  int WakeDescriptor() const { return wakeRead_; }
  void DrainWake();

  struct Attention {
    bool resized = false;  // the window's size is to be asked again
    bool redraw = false;   // every cell is to be drawn anew
  };
  // What was asked for since the last call.
  Attention TakeAttention();

 private:
  void Stop();
  void Resume();
  void Wake();
  void Keep();

  TerminalHold& hold_;
  pid_t self_ = 0;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  int failure_ = 0;
  std::atomic<int> resized_{0};
  std::atomic<int> redraw_{0};
  std::mutex keeperMutex_;
  std::condition_variable keeperStop_;
  bool stopping_ = false;
  std::thread keeper_;
};

}  // namespace velqua
