#!/bin/bash
# Hostile art at the size the kit reads (64 MiB): bytes that are no UTF-8,
# sequences to ignore, characters the PC set lacks, one SGR with millions
# of parameters, an XBin that claims 65535 x 65535 cells, a text of nothing
# but line ends. Each is read within 512 MB of address space.
# Called as: test_kit_art_bombs.sh <velqua binary> <build dir>.
set -u
. "$(dirname "$0")/kit_lib.sh"
cd "$work" || exit 1

# A sanitized build reserves terabytes of address space: no guard there.
if ! (ulimit -v 524288; "$kit" --version >version) 2>version.err; then
  echo "kit art bombs: skipped (the kit does not start within 512 MB of address space)"
  exit 77
fi
python3 - <<'PY'
size = 60 << 20
open("ff.ans", "wb").write(b"\xff" * size)
open("csi.ans", "wb").write(b"\x1b[Z" * (size // 3))
open("han.ans", "wb").write("日".encode() * (size // 3))
open("sgr.ans", "wb").write(b"\x1b[" + b"2;" * (size // 2 - 2) + b"m")
header = b"XBIN\x1a" + (65535).to_bytes(2, "little") * 2 + bytes([16, 4])
open("huge.xb", "wb").write(header + b"\xffA\x1f" * (size // 3))
open("lines.txt", "wb").write(b"\n" * size)
PY
for command in "scr from-ans ff.ans --utf8" "scr from-ans csi.ans" "scr from-ans han.ans" \
               "scr from-ans sgr.ans" "scr from-xbin huge.xb"; do
  # shellcheck disable=SC2086
  (ulimit -v 524288; exec "$kit" $command out.scr) 2>err
  status=$?
  [ "$status" = 0 ] || fail "$command: status $status: $(tail -1 err)"
  grep -q "more warnings$\|only its first 25 rows" err || fail "$command: $(tail -1 err)"
  [ "$(stat -c %s out.scr)" = 4007 ] || fail "$command: no picture written"
  rm -f out.scr
done
(ulimit -v 524288; exec "$kit" scr from-text lines.txt lines.txt out.scr) 2>err
grep -q -x "velqua-kit: lines.txt: $((60 << 20)) lines; a picture has 25" err ||
  fail "from-text: $(cat err)"

[ "$failures" = 0 ] && echo "kit art bombs: all passed"
exit "$failures"
