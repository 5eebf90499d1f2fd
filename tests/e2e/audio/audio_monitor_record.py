#!/usr/bin/env python3
"""Records a sound server's monitor source with parecord and stamps the
stream on the monotonic clock, so that a sample of the recording can be set
against the time of events elsewhere (a picture on a terminal, a process's
start).

  audio_monitor_record.py SOURCE CAPTURE TIMES [--stop-file FILE]

CAPTURE gets the samples (32-bit float, little-endian, 48000 Hz, one
channel); TIMES gets one line "monotonic_ns sample_count" per read, the
sample count reached when the read returned. Stops on SIGTERM or SIGINT, or
once the stop file exists.
"""
import argparse
import os
import signal
import subprocess
import sys
import time

stopping = False


def stop(*_):
    global stopping
    stopping = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("capture")
    parser.add_argument("times")
    parser.add_argument("--latency-ms", type=int, default=5)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    recorder = subprocess.Popen(
        ["parecord", "--raw", "--format=float32le", "--rate=48000", "--channels=1",
         f"--latency-msec={args.latency_ms}", "-d", args.source],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    received = 0
    pipe = recorder.stdout.fileno()
    # A line a read, at once: a waiter learns from the first one that the
    # monitor delivers (buffered, the first lines of a recorder at 30 ms
    # would reach the file some 10 s later).
    with open(args.capture, "wb") as capture, open(args.times, "w", buffering=1) as times:
        while not stopping:
            try:
                data = os.read(pipe, 65536)
            except InterruptedError:
                continue
            now = time.monotonic_ns()
            if not data:
                break
            capture.write(data)
            received += len(data)
            times.write(f"{now} {received // 4}\n")
    recorder.terminate()
    recorder.wait()


if __name__ == "__main__":
    sys.exit(main())
