#!/usr/bin/env python3
"""Sets the notes of a recording of the show's sound against the tune's
schedule: each note where the note-queue entries put it, to a tolerance.

  audio_onsets.py CAPTURE ENTRIES [--tolerance-ms 1] [--misses]

CAPTURE is 32-bit float, little-endian, 48000 Hz, one channel (a monitor's
recording or the disk driver's capture); ENTRIES holds lines "Kind ticks
frequency" as `velqua-kit tune entries` prints them. The recording is cut
into stretches of sound and of silence; the tune's entries give the
stretches it should have: a tone, or tones one after another without a
rest, make one stretch, from the first sample of its first entry's tick to
the first of the tick after its last. The first stretch heard is set on the
tune's first; from there on every stretch must begin and end within the
tolerance of where the schedule puts it. So the first note must be whole (a
note that lost its first samples moves every later one), and a dropout shows
as a stretch cut, split or moved. The last stretch may end early: the show's
end silences the tune, and the recording's end may cut it too.

Prints name=value lines: stretches (checked), worst_ms (the largest error of
a start or end), misses (stretches out of place: dropouts, and the rest of
the tune moved after one), first_miss_ms (where the first lies in the tune,
-1 for none), first_note_ms (how far the first stretch's end and the second's
start lie off: a first note that lost its first samples), end_offset_ms
(the median start error of the last 20 stretches: where a tune that lost
time and did not make it up would lie). Exits 1 when a stretch misses, 2
when there is no sound.
"""
import argparse
import math
import sys
from fractions import Fraction

from audio_monitor_timing import read_samples

RATE = 48000
TICK = Fraction(RATE * 2048, 1193180)
# Louder than this is sound: the tune's square wave has 0.5 of full scale,
# and crosses this only on its edges, for a sample or two.
LEVEL = 0.1
# Quiet stretches within a tone that are no rest: a band-limited edge's
# crossing, or a high tone's near-zero samples.
BRIDGE = 12
# The notes whose median start error is the tune's offset at its end.
LAST_STRETCHES = 20


def tick_start(tick):
    return math.ceil(tick * TICK)


def scheduled_stretches(entries_path):
    """(start, end) in samples from the tune's first tick, one per stretch
    of sound."""
    stretches, tick, sounding = [], 1, None
    with open(entries_path) as lines:
        for line in lines:
            fields = line.split()
            if len(fields) != 3 or fields[0] not in ("Note", "Gap"):
                continue
            ticks, frequency = int(fields[1]), int(fields[2])
            start, tick = tick_start(tick), tick + ticks
            if 0 < frequency <= 20000:
                if sounding is None:
                    sounding = start
            elif sounding is not None:
                stretches.append((sounding, start))
                sounding = None
    if sounding is not None:
        stretches.append((sounding, tick_start(tick)))
    origin = tick_start(1)
    return [(a - origin, b - origin) for a, b in stretches]


def recorded_stretches(capture_path):
    samples = read_samples(capture_path)
    stretches, start, quiet = [], None, 0
    for n, sample in enumerate(samples):
        if abs(sample) > LEVEL:
            if start is None:
                start = n
            quiet = 0
        elif start is not None:
            quiet += 1
            if quiet > BRIDGE:
                stretches.append((start, n - quiet + 1))
                start = None
    if start is not None:
        stretches.append((start, len(samples) - quiet))
    return stretches


def compare(recorded, scheduled, tolerance, report=None, starts=None):
    """Worst error, misses and the first miss's place in the tune; each miss
    told to `report` (where in the tune, start and end error, in ms); the
    signed error of each stretch's start and end appended to `starts`."""
    origin = recorded[0][0] - scheduled[0][0]
    heard_end = recorded[-1][1]
    by_start = sorted(recorded)
    worst, misses, first_miss, checked = 0, 0, -1, 0
    starts = [] if starts is None else starts
    for index, (start, end) in enumerate(scheduled):
        start, end = start + origin, end + origin
        if start >= heard_end:
            break
        checked += 1
        # The recorded stretch that begins nearest the scheduled start.
        nearest = min(by_start, key=lambda s: abs(s[0] - start))
        last = nearest == recorded[-1]
        error = abs(nearest[0] - start)
        end_error = nearest[1] - end if not last or nearest[1] > end else 0
        starts.append((nearest[0] - start, end_error))
        error = max(error, abs(end_error))
        if error > tolerance:
            if report:
                report(start - origin, nearest[0] - start, nearest[1] - end)
            misses += 1
            if first_miss < 0:
                first_miss = start - origin
        else:
            worst = max(worst, error)
    return checked, worst, misses, first_miss


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("capture")
    parser.add_argument("entries")
    parser.add_argument("--tolerance-ms", type=float, default=1.0)
    parser.add_argument("--misses", action="store_true",
                        help="one line per stretch out of place, on standard error")
    args = parser.parse_args()
    scheduled = scheduled_stretches(args.entries)
    recorded = recorded_stretches(args.capture)
    if not recorded or not scheduled:
        print("stretches=0 worst_ms=-1 misses=-1 first_miss_ms=-1")
        return 2
    tolerance = args.tolerance_ms * RATE / 1000
    def report(at, start_error, end_error):
        ms = 1000 / RATE
        print(f"miss at {at * ms:.1f} ms: start {start_error * ms:+.2f} ms, "
              f"end {end_error * ms:+.2f} ms", file=sys.stderr)

    errors = []
    checked, worst, misses, first_miss = compare(recorded, scheduled, tolerance,
                                                 report if args.misses else None, errors)
    ms = 1000 / RATE
    # The first note: its end, and the next one's start, set against its
    # first sample heard.
    first = max(abs(errors[0][1]), abs(errors[1][0])) if len(errors) > 1 else -1
    # Where the tune's last notes lie against the schedule: the median
    # start error of the last ones heard.
    last = sorted(start for start, _ in errors[-LAST_STRETCHES:])
    print(f"stretches={checked} worst_ms={worst * ms:.3f} misses={misses} "
          f"first_miss_ms={-1 if first_miss < 0 else round(first_miss * ms, 1)} "
          f"first_note_ms={first * ms:.3f} end_offset_ms={last[len(last) // 2] * ms:+.3f}")
    return 1 if misses else 0


if __name__ == "__main__":
    sys.exit(main())
