#!/usr/bin/env python3
"""Checks a capture of the show's sound against the note-queue entries it
should have sounded.

The capture is what SDL's disk driver wrote: 32-bit floats, native byte
order, 48000 Hz, one channel, starting with an unknown stretch of silence
(the device plays silence until it is started, and the tune starts some
ticks after the time base). The entries are lines "Kind ticks frequency" as
`velqua-kit tune entries` prints them.

From the entries follow the ideal square wave's edges: an entry of a new
frequency starts high on the first sample of its tick, tick T at sample
ceil(T x 4915200 / 59659) of the stream; the same frequency goes on unbroken;
frequency 0 is silence. Every edge of the capture must lie where the entries
put it, to a fraction of a sample, from the first tone to where the sound
was cut off. Prints a summary line; exits 1 at the first mismatch.

A capture through a sound server may hold glitches: an underrun of the
stream inserts silence, a recorder that falls behind loses samples, and
everything after moves by that much. With --glitches N, up to N such moves
are allowed: after a mismatch the tones are lined up again at the next tone
that follows silence, the nearest within 150 ms, and every edge from there on
must lie on its sample again. The entries between are not checked. A glitch
among the last --missing entries, with no tone after it, ends the check there.
"""
import argparse
import array
import bisect
import math
import sys
from fractions import Fraction

RATE = 48000
TICK = Fraction(48000 * 2048, 1193180)


def tick_start(tick):
    return math.ceil(tick * TICK)


def read_entries(path):
    entries = []
    with open(path) as lines:
        for line in lines:
            fields = line.split()
            if len(fields) == 3 and fields[0] in ("Note", "Gap"):
                entries.append((int(fields[1]), int(fields[2])))
    return entries


def ideal_edges(entries, first_tick, count=None):
    """(position, from level, to level, entry index) with the tune's first
    entry on stream tick first_tick, up to entry `count`; levels -1, 0, +1."""
    edges = []
    level, frequency, origin, tick = 0, 0, 0, first_tick
    for index in range(len(entries) + 1 if count is None else count):
        start = tick_start(tick)
        ticks, following = entries[index] if index < len(entries) else (0, 0)
        tick += ticks
        if following == frequency:
            continue
        k = 1
        while frequency:
            position = origin + Fraction(k * RATE, 2 * frequency)
            if position >= start:
                break
            edges.append((position, level, -level, index - 1))
            level = -level
            k += 1
        new_level = 1 if following else 0
        if new_level != level:
            edges.append((Fraction(start), level, new_level, index))
        level, frequency, origin = new_level, following, start
    return edges


def crossing(samples, near, threshold):
    """The capture's crossing of the threshold within a sample of `near`,
    by linear interpolation; None when there is none."""
    n = math.floor(near - 1)
    for i in range(n, n + 2):
        if 0 <= i and i + 1 < len(samples):
            a, b = samples[i], samples[i + 1]
            if (a < threshold) != (b < threshold):
                return i + (threshold - a) / (b - a)
    return None


def isolated(edges, i, spacing):
    before = i == 0 or edges[i][0] - edges[i - 1][0] >= spacing
    after = i + 1 == len(edges) or edges[i + 1][0] - edges[i][0] >= spacing
    return before and after


class Alignment:
    """Where the entries lie in the capture: one offset from the first entry
    on, and after each glitch a new one from the entry lined up again; the
    entries within a glitch are skipped. Glitches come in the order of the
    entries."""

    def __init__(self, offset):
        self.starts = [0]
        self.offsets = [offset]
        self.skipped = []

    def offset(self, index):
        return self.offsets[bisect.bisect_right(self.starts, index) - 1]

    def skips(self, index):
        k = bisect.bisect_right(self.skipped, (index, math.inf)) - 1
        return k >= 0 and self.skipped[k][0] <= index < self.skipped[k][1]

    def realign(self, from_index, to_index, offset):
        self.skipped.append((from_index, to_index))
        self.starts.append(to_index)
        self.offsets.append(offset)


def measure(samples, edges, alignment, level, spacing, limit, first=0):
    """Worst error over the isolated edges from edge `first` up to `limit`,
    how many were checked, the first edge that missed (or None) and where
    it lies in the edges."""
    worst, checked = 0.0, 0
    if isinstance(alignment, int):
        alignment = Alignment(alignment)
    for i in range(first, len(edges)):
        position, before, after, index = edges[i]
        at = float(position) + alignment.offset(index)
        if at >= limit:
            break
        if alignment.skips(index) or not isolated(edges, i, spacing):
            continue
        found = crossing(samples, at, level * (before + after) / 2)
        error = math.inf if found is None else abs(found - at)
        if error > 0.25:
            return worst, checked, (at, index, found), i
        worst = max(worst, error)
        checked += 1
    return worst, checked, None, len(edges)


def glitch_spans(edges, alignment):
    """The capture samples, as sorted (first, last) pairs, between each
    glitch's last checked entry and the entry lined up after it."""
    spans = []
    for first, last in alignment.skipped:
        begin = next(float(p) + alignment.offset(first) for p, _, _, i in edges if i >= first)
        end = next(float(p) + alignment.offset(last) for p, _, _, i in edges if i >= last)
        spans.append((begin - 4, end + 4))
    return sorted(spans)


def in_spans(n, spans):
    k = bisect.bisect_right(spans, (n, math.inf)) - 1
    return any(begin <= n <= end for begin, end in spans[max(0, k - 1):k + 1])


def onset_near(samples, near, window, level):
    """The half-level crossing of the tone after silence nearest to `near`
    within the window, or None."""
    quiet, found = 0, None
    for n in range(max(0, int(near - window)), min(len(samples) - 1, int(near + window))):
        if abs(samples[n]) < level / 4:
            quiet += 1
            continue
        if quiet >= 48:
            at = crossing(samples, n + 0.5, math.copysign(level / 2, samples[n]))
            if at is not None and (found is None or abs(at - near) < abs(found - near)):
                found = at
        quiet = 0
    return found


def next_onset(samples, after, level):
    """The first sample past `after` to sound after 48 quiet ones, or None."""
    quiet = 0
    for n in range(after + 1, len(samples)):
        if abs(samples[n]) < level / 4:
            quiet += 1
        elif quiet >= 48:
            return n
        else:
            quiet = 0
    return None


def fit_grid(samples, entries, start_at, level, limit, glitches):
    """(first tick, offset, edges) of the grid that the tones starting at
    capture sample start_at follow, or None."""
    first_edge = crossing(samples, start_at, level / 2)
    if first_edge is None:
        return None
    first_tone = next(i for i, (_, frequency) in enumerate(entries) if frequency)
    first_ticks = sum(ticks for ticks, _ in entries[:first_tone])
    settling = 4 if glitches else 30
    for first_tick in range(0, int(round(first_edge) / TICK) + 2):
        onset = tick_start(first_tick + first_ticks)
        offset = round(first_edge) - onset
        if offset < 0:
            break
        if measure(samples, ideal_edges(entries, first_tick, settling), offset, level, 2.0,
                   limit)[2]:
            continue
        edges = ideal_edges(entries, first_tick)
        if glitches or measure(samples, edges, offset, level, 2.0, limit)[2] is None:
            return first_tick, offset, edges
    return None


def realign(samples, edges, alignment, missed_index, level, limit):
    """Lines the tones up again at the first tone after silence past the
    missed entry; False when none lies within 150 ms."""
    for position, before, after, index in edges:
        if index <= missed_index or before != 0 or after == 0:
            continue
        near = float(position) + alignment.offset(missed_index)
        if near >= limit:
            return False
        found = onset_near(samples, near, RATE * 3 // 20, level)
        if found is None:
            return False
        alignment.realign(missed_index, index, round(found - float(position)))
        return True
    return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("capture")
    parser.add_argument("entries")
    parser.add_argument("--level", type=float, default=0.5, help="the square wave's level")
    parser.add_argument("--missing", type=int, default=4,
                        help="entries at the end of the list that may not have sounded")
    parser.add_argument("--glitches", type=int, default=0,
                        help="moves of the whole sound (underruns, lost samples) allowed")
    args = parser.parse_args()

    samples = array.array("f")
    with open(args.capture, "rb") as capture:
        samples.frombytes(capture.read())
    entries = read_entries(args.entries)
    if not entries or not any(frequency for _, frequency in entries):
        sys.exit("FAIL: no tones among the entries")
    level = args.level
    # A stream whose first sample is a tone's first tick (the device opens
    # when the ticks are wanted) starts half-way up that edge, with the
    # entries before it already run: a second of the silence it would have
    # had before lets the edge be found and the grid placed.
    if samples and abs(samples[0]) > level / 4:
        samples = array.array("f", [0.0] * RATE) + samples
    sounding = [i for i, s in enumerate(samples) if abs(s) > level / 4]
    if not sounding:
        sys.exit("FAIL: the capture is silent")
    # The sound stops short where the show closed the output.
    limit = sounding[-1] - 40

    # Line the first tone's start up with the stream's tick grid: try every
    # tick it could have started on, keep the one all edges agree with. With
    # glitches allowed, the first entries settle the grid (a glitch further
    # on is for the line-up below), and a glitch within them moves the
    # start on to the next tone after silence, up to a few times.
    start_at = sounding[0]
    best = fit_grid(samples, entries, start_at, level, limit, args.glitches)
    for _ in range(4 if args.glitches else 0):
        skipped = next((i for i in range(1, len(entries)) if entries[i][1] and not entries[i - 1][1]),
                       None)
        start_at = next_onset(samples, start_at, level)
        if best is not None or skipped is None or start_at is None:
            break
        entries = entries[skipped:]
        best = fit_grid(samples, entries, start_at, level, limit, args.glitches)
    if best is None:
        sys.exit(f"FAIL: the tones starting at capture sample {start_at} "
                 "do not follow the entries on any tick grid")
    first_tick, offset, edges = best
    # The show may have gone on a note or two past the list's end, since its
    # handler ran a little later than in the simulated show.
    list_end = tick_start(first_tick + sum(ticks for ticks, _ in entries)) + offset
    limit = min(limit, list_end - 20)
    alignment = Alignment(offset)
    worst, checked, resume = 0.0, 0, 0
    while True:
        # Each pass goes on from the edge that missed: the glitch's entries
        # are skipped from then on, and those before it were checked.
        part_worst, part_checked, miss, resume = measure(samples, edges, alignment, level, 2.0,
                                                         limit, resume)
        worst, checked = max(worst, part_worst), checked + part_checked
        if miss is None:
            break
        at, index, found = miss
        if len(alignment.skipped) < args.glitches and realign(samples, edges, alignment, index,
                                                               level, limit):
            continue
        if args.glitches and index >= len(entries) - args.missing and at < limit:
            # A glitch among the tune's last entries has no tone after it to
            # line up with: the sound is taken as cut off there, and the
            # check below still asks for all but the last few entries.
            limit = math.floor(at) - 2
            continue
        where = "none" if found is None else f"{found:.2f}"
        sys.exit(f"FAIL: entry {index} ({entries[index][1]} Hz): edge expected at capture "
                 f"sample {at:.2f}, found {where} (after {len(alignment.skipped)} glitches)")
    # Nothing else crosses half the level: every crossing is one of the
    # edges asked for, outside the glitches.
    positions = [float(position) + alignment.offset(index)
                 for position, _, _, index in edges if not alignment.skips(index)]
    start = math.floor(positions[0]) - 2
    spans = glitch_spans(edges, alignment)
    for threshold in (-level / 2, level / 2):
        for n in range(start, limit):
            if (samples[n] < threshold) != (samples[n + 1] < threshold):
                k = bisect.bisect_left(positions, n)
                near = min(abs(positions[m] - n - 0.5) for m in (k - 1, k) if 0 <= m < len(positions))
                if near > 2.0 and not in_spans(n, spans):
                    sys.exit(f"FAIL: an edge nobody asked for at capture sample {n}")
    reached = max(index for position, _, _, index in edges
                  if float(position) + alignment.offset(index) < limit)
    if reached < len(entries) - 1 - args.missing:
        sys.exit(f"FAIL: the sound stopped at entry {reached} of {len(entries)}")
    print(f"passed: {checked} edges of entries 0-{reached} of {len(entries)} on their samples "
          f"(worst {worst:.3f} sample); tune from capture sample {offset + tick_start(first_tick)}, "
          f"{(limit - offset) / RATE:.2f} s of sound; glitches={len(alignment.skipped)}")


if __name__ == "__main__":
    main()
