#!/bin/bash
# Art of the PC's world (the PC set, a SAUCE record, CR LF line ends) is
# placed as ansilove, the renderer of the art scene's archives, places it:
# a character written in column 80 moves the cursor to the next row at
# once. For each case of the table, the cells `scr from-ans` fills are the
# cells ansilove inks in its PNG of the same bytes (8 x 16 pixels a cell,
# 80 columns), cell for cell. Called as: test_kit_wrap_as_ansilove.sh
# <velqua binary> <build dir>.
set -u
. "$(dirname "$0")/kit_lib.sh"
if ! command -v ansilove >/dev/null; then
  echo "kit wrap as ansilove: skipped (no ansilove here: apt-get install ansilove)"
  exit 77
fi
cd "$work" || exit 1

python3 - "$kit" <<'PY' || failures=$((failures + 1))
import struct, subprocess, sys, zlib

kit = sys.argv[1]
block, sauce = b"\xdb", b"\x1aSAUCE00" + b" " * 87 + bytes([1, 1, 80, 0, 25, 0]) + bytes(28)
assert len(sauce) == 129
cases = [
    ("a full row, a character", block * 80 + b"X"),
    ("a full row, a cursor move", block * 80 + b"\x1b[5CX"),
    ("a full row, CR LF", block * 80 + b"\r\nB"),
    ("a full row, LF", block * 80 + b"\nB"),
    ("a full row, CR", block * 80 + b"\rX"),
    ("a full row, a move up", block * 80 + b"\x1b[AX"),
    ("a full row, a move home", block * 80 + b"\x1b[1;1HX"),
    ("two full rows, CR LF", block * 160 + b"\r\nB"),
    ("79 characters, CR LF", block * 79 + b"\r\nB"),
    ("ASCII with CR LF: a full row, CR LF", b"#" * 80 + b"\r\nB\r\n"),
    ("ASCII with CR LF: a full row, a cursor move", b"#" * 80 + b"\x1b[5CX\r\n"),
    ("ASCII with a SAUCE record: a full row, LF", b"#" * 80 + b"\nB" + sauce),
]

def png_inked_cells(path):
    """Which 8 x 16 cells of ansilove's PNG (a palette image) hold a pixel that is not black."""
    data, at, idat, palette = open(path, "rb").read(), 8, b"", b""
    while at < len(data):
        (length,), kind = struct.unpack(">I", data[at:at + 4]), data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    assert colour == 3 and interlace == 0 and width == 640, (width, colour)
    raw, stride = zlib.decompress(idat), (width * depth + 7) // 8
    previous, inked, pos = bytearray(stride), set(), 0
    for y in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for x in range(stride):
            a = line[x - 1] if x else 0
            b, c = previous[x], previous[x - 1] if x else 0
            if kind == 1: line[x] = (line[x] + a) & 255
            elif kind == 2: line[x] = (line[x] + b) & 255
            elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        for x in range(width):
            index = (line[x * depth // 8] >> (8 - depth - x * depth % 8)) & ((1 << depth) - 1)
            if palette[3 * index:3 * index + 3] != b"\0\0\0":
                inked.add((y // 16 + 1, x // 8 + 1))
        previous = line
    return inked

def kit_filled_cells(path):
    screen = open(path, "rb").read()[7:]
    return {(k // 80 + 1, k % 80 + 1) for k in range(2000) if screen[2 * k] not in (0x00, 0x20, 0xFF)}

def show(cells):
    return "\n".join("".join("#" if (r, c) in cells else "." for c in range(1, 81))
                     for r in range(1, 1 + max([r for r, _ in cells] + [1])))

failed = 0
for number, (name, art) in enumerate(cases):
    source, png, scr = f"{number}.ans", f"{number}.png", f"{number}.scr"
    open(source, "wb").write(art)
    subprocess.run(["ansilove", "-q", "-o", png, source], check=True)
    subprocess.run([kit, "scr", "from-ans", source, scr], check=True)
    expected = {cell for cell in png_inked_cells(png) if cell[0] <= 25}
    got = kit_filled_cells(scr)
    if got != expected:
        failed += 1
        print(f"FAIL: {name}: ansilove inks\n{show(expected)}\nthe kit fills\n{show(got)}")
sys.exit(1 if failed else 0)
PY

[ "$failures" = 0 ] && echo "kit wrap as ansilove: all passed"
[ "$failures" = 0 ]
