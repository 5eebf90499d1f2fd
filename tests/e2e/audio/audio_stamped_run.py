#!/usr/bin/env python3
"""Runs a command and writes when it started and ended on the monotonic
clock, the clock audio_monitor_record.py stamps its recording with.

  audio_stamped_run.py STAMPS COMMAND [ARGUMENT]...

STAMPS gets the lines start_ns=... and end_ns=...; the exit status is the
command's.
"""
import subprocess
import sys
import time


def main():
    stamps, command = sys.argv[1], sys.argv[2:]
    start = time.monotonic_ns()
    status = subprocess.call(command)
    end = time.monotonic_ns()
    with open(stamps, "w") as out:
        out.write(f"start_ns={start}\nend_ns={end}\n")
    return status


if __name__ == "__main__":
    sys.exit(main())
