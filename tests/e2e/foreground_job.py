#!/usr/bin/env python3
"""Runs a command as the foreground job of a process group of its own on
the controlling terminal, as a shell with job control does, with the stop
signals at their default; unlike a shell it never takes the terminal back
when the job stops, so that a stop and a continue sent from outside find
the job in the foreground again. This process stays in its own group of the
same session, so the job's group is not orphaned and the stop signals act
on it (the kernel throws them away for an orphaned group, as a pane's
command run by a shell without job control would be).

    foreground_job.py COMMAND [ARGUMENT...]

Exits with the command's status, 128 + N for a death by signal N. Without
a controlling terminal the command simply replaces this process."""
import os
import signal
import sys


def job(command, ready):
    os.setpgid(0, 0)
    os.read(ready, 1)  # until the job's group has the terminal
    for number in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU, signal.SIGPIPE,
                   signal.SIGXFSZ, signal.SIGINT):
        signal.signal(number, signal.SIG_DFL)
    os.execvp(command[0], command)


def main():
    command = sys.argv[1:]
    try:
        terminal = os.open("/dev/tty", os.O_RDWR)
    except OSError:
        os.execvp(command[0], command)
    ready, go = os.pipe()
    child = os.fork()
    if child == 0:
        os.close(go)
        job(command, ready)
    os.close(ready)
    try:
        os.setpgid(child, child)
    except OSError:
        pass  # the child made its group first
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # to hand the terminal over
    signal.signal(signal.SIGINT, signal.SIG_IGN)   # a Ctrl+C is the job's
    os.tcsetpgrp(terminal, child)
    os.close(go)
    while True:
        _, status = os.waitpid(child, 0)
        if os.WIFEXITED(status) or os.WIFSIGNALED(status):
            break
    os.tcsetpgrp(terminal, os.getpgrp())
    if os.WIFSIGNALED(status):
        sys.exit(128 + os.WTERMSIG(status))
    sys.exit(os.WEXITSTATUS(status))


if __name__ == "__main__":
    main()
