#!/usr/bin/env python3
"""When the sound of a monitor recording begins and ends on the monotonic
clock, from what audio_monitor_record.py wrote.

  audio_monitor_timing.py CAPTURE TIMES [--level L] [--events FILE]

Each line of TIMES says that the samples up to its count had arrived by its
time; the stream's own clock is the earliest of those bounds, so the time
of sample n is origin + n / 48000 with origin = min(time - count / 48000).
That takes out the jitter of the reads; what is left is the shortest way
from the sink through the monitor to the recorder, and a sink's rendering
ahead of its clock by up to one block (a few milliseconds at the recorder's
latency). A sink renders ahead by as much as the most patient of its
streams allows, and delivers its monitor's samples that far ahead of their
time: the reads taken are the last quarter, recorded once the stream under
test has gone and the recorder's own short latency rules the sink again.
The sink's clock runs on unbroken under those changes.
Prints name=value lines: first_sound_ns, last_sound_ns (the half-level
crossings of the first and last edge) and their sample numbers, and
recording_lost_ms: how much later the recording's last reads lie than its
first ones say they should, on the same estimate (samples the server or the
recorder lost, which also move every sound after them in the recording),
and recording_kept_clock (1, or 0 when it lost more than LOST_BOUND_MS: such
a recording cannot judge the sounds after the loss).
"""
import argparse
import array
import sys

RATE = 48000


# The reads that set the clock at the recording's two ends, before a show
# and after it, when only the recorder's own latency rules the sink.
END_READS_NS = 150_000_000
# Through SDL's pipewire driver a recording that kept the clock ends some
# 9 ms late.
LOST_BOUND_MS = 15


def read_times(times_path):
    with open(times_path) as lines:
        return [tuple(map(int, line.split())) for line in lines if len(line.split()) == 2]


def origin_of(reads):
    return min(at - count * 1_000_000_000 // RATE for at, count in reads)


def stream_origin(reads):
    late = reads[len(reads) * 3 // 4:]
    return origin_of(late) if late else None


def recording_lost_ns(reads):
    """The origin of the last reads less that of the first ones."""
    first = [read for read in reads if read[0] - reads[0][0] <= END_READS_NS]
    last = [read for read in reads if reads[-1][0] - read[0] <= END_READS_NS]
    return origin_of(last) - origin_of(first)


def read_samples(capture_path):
    samples = array.array("f")
    with open(capture_path, "rb") as capture:
        data = capture.read()
    samples.frombytes(data[: len(data) // 4 * 4])
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def sound_span(samples, level):
    """The first and last sample above half the level, or None."""
    threshold = level / 2
    first = next((n for n, s in enumerate(samples) if abs(s) > threshold), None)
    if first is None:
        return None
    last = next(n for n in range(len(samples) - 1, -1, -1) if abs(samples[n]) > threshold)
    return first, last


def sample_ns(origin, n):
    return origin + n * 1_000_000_000 // RATE


def first_sound_after(samples, origin, event_ns, level):
    """The first sample above half the level after 10 ms of quiet, from
    20 ms before the event on (the clock's estimate may err by a few
    milliseconds, and the sound of a run before may still end there), or
    None."""
    start = max(0, (event_ns - origin) * RATE // 1_000_000_000 - RATE // 50)
    quiet = 0
    for n in range(start, len(samples)):
        if abs(samples[n]) <= level / 2:
            quiet += 1
        elif quiet >= RATE // 100:
            return n
        else:
            quiet = 0
    return None


def report_events(samples, origin, events_path, level):
    with open(events_path) as lines:
        events = [int(line.split("=")[1]) for line in lines if "=" in line]
    latencies = []
    for event in events:
        n = first_sound_after(samples, origin, event, level)
        if n is not None:
            latencies.append((sample_ns(origin, n) - event) / 1e6)
    for latency in latencies:
        print(f"latency_ms_run={latency:.1f}")
    if latencies:
        ordered = sorted(latencies)
        print(f"latency_ms_median={ordered[len(ordered) // 2]:.1f}\nlatency_ms_max={ordered[-1]:.1f}")
    within = sum(1 for latency in latencies if latency <= 50)
    print(f"latency_within_50ms={within}/{len(events)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("capture")
    parser.add_argument("times")
    parser.add_argument("--level", type=float, default=0.5, help="the square wave's level")
    parser.add_argument("--events")
    args = parser.parse_args()
    reads = read_times(args.times)
    origin = stream_origin(reads)
    if origin is None:
        sys.exit("FAIL: the recording has no reads")
    samples = read_samples(args.capture)
    if args.events:
        report_events(samples, origin, args.events, args.level)
    span = sound_span(samples, args.level)
    if span is None:
        sys.exit("FAIL: the recording is silent")
    first, last = span
    print(f"first_sound_sample={first}\nlast_sound_sample={last}")
    print(f"first_sound_ns={sample_ns(origin, first)}\nlast_sound_ns={sample_ns(origin, last)}")
    lost_ms = recording_lost_ns(reads) / 1e6
    print(f"recording_lost_ms={lost_ms:.1f}\nrecording_kept_clock={int(lost_ms <= LOST_BOUND_MS)}")


if __name__ == "__main__":
    main()
