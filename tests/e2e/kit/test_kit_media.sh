#!/bin/bash
# velqua-kit's picture and recording commands on the real binary: help,
# usage errors, the files they write, and the README's committed pictures
# being what the commands make today. Called as: test_kit_media.sh <velqua
# binary> <build dir>.
set -u
kit="$2/velqua-kit"
root="$(cd "$(dirname "$0")/../../.." && pwd)"
picture="$root/assets/VELQUA.SCR"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect STATUS STDERR-PATTERN command...
expect() {
  local status="$1" pattern="$2"; shift 2
  "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" = "$status" ] || fail "$* exited $got, not $status: $(cat "$work/err")"
  if [ -z "$pattern" ]; then
    [ ! -s "$work/err" ] || fail "$* wrote to stderr: $(cat "$work/err")"
  else
    grep -q -- "$pattern" "$work/err" || fail "$*: stderr lacks '$pattern': $(cat "$work/err")"
  fi
}

if "$kit" scr png "$picture" "$work/probe.png" 2>&1 | grep -q "built without pictures"; then
  echo "FAIL: this velqua-kit was built without pictures: a build with tests has them"
  exit 1
fi
rm -f "$work/probe.png"

# The first bytes of a file in hex.
magic() { head -c "$2" "$1" | od -An -tx1 | tr -d ' \n'; }

for command in "scr png" "show record" "show render" "show gif"; do
  expect 0 "" "$kit" $command --help
  grep -q "Example" "$work/out" || fail "$command --help has no example"
  grep -q "^  ${command% *} ${command#* } " <("$kit" --help) || fail "--help does not list $command"
done

expect 2 "scr png: expected IN OUT.png" "$kit" scr png "$picture"
expect 2 "show record: -o OUT.cast is needed" "$kit" show record --picture "$picture"
expect 2 "--time 25:00: expected a time of day" "$kit" show record -o "$work/x.cast" --time 25:00
expect 2 "--scale 9: expected a whole number from 1 to 8" "$kit" scr png "$picture" "$work/x.png" --scale 9
expect 2 "the name must end in .webm or .mp4" "$kit" show render -o "$work/x.avi" --picture "$picture"
expect 1 "missing.SCR: cannot read" "$kit" show gif -o "$work/x.gif" --picture "$work/missing.SCR"
# Without --picture, in a folder without the show's picture: said as the
# show says it, where it was looked for and how to give one.
mkdir "$work/nopicture"
for command in "show record -o x.cast" "show render -o x.webm" "show gif -o x.gif"; do
  # shellcheck disable=SC2086
  expect 1 "VELQUA.SCR: no picture in $work/nopicture; give one with --picture P" \
    env -C "$work/nopicture" "$kit" $command
done
[ -z "$(ls -A "$work/nopicture")" ] || fail "a command without its picture left a file behind"
[ ! -e "$work/x.cast" ] && [ ! -e "$work/x.png" ] && [ ! -e "$work/x.gif" ] ||
  fail "a refused command left a file behind"

# The files, each of its format.
expect 0 "" "$kit" scr png "$picture" "$work/a.png" --scale 2
[ "$(magic "$work/a.png" 24)" = 89504e470d0a1a0a0000000d49484452000005a000000320 ] ||
  fail "a.png: not a 1440 x 800 PNG"
expect 0 "" "$kit" show record -o "$work/a.cast" --picture "$picture" --time 21:30:00.00
head -1 "$work/a.cast" | grep -q '^{"version": 2, "width": 80, "height": 25' ||
  fail "a.cast: no asciicast v2 header"
tail -1 "$work/a.cast" | grep -q '^\[2[3-5]\.[0-9]*, "o", ' || fail "a.cast: the show does not end at about 24 s"
expect 0 "" "$kit" show gif -o "$work/a.gif" --picture "$picture" --time 21:30:00.00 --seconds 3
[ "$(magic "$work/a.gif" 6)" = 474946383961 ] || fail "a.gif: not a GIF89a"
if "$kit" show render -o "$work/a.webm" --picture "$picture" --time 21:30:00.00 2>"$work/err"; then
  [ "$(magic "$work/a.webm" 4)" = 1a45dfa3 ] || fail "a.webm: not a Matroska file"
  expect 0 "" "$kit" show render -o "$work/a.mp4" --picture "$picture" --time 21:30:00.00
  [ "$(head -c 8 "$work/a.mp4" | tail -c 4)" = ftyp ] || fail "a.mp4: not an MP4 file"
  # Read again as ffmpeg's own command reads a file: not one complaint (an
  # MP4 on a clock finer than players put it on came out of order).
  command -v ffmpeg >/dev/null || fail "ffmpeg is missing (Debian package ffmpeg)"
  for video in a.webm a.mp4; do
    ffmpeg -nostdin -v error -i "$work/$video" -f null - 2>"$work/ffmpeg.err" </dev/null ||
      fail "ffmpeg cannot read $video back"
    [ ! -s "$work/ffmpeg.err" ] || fail "ffmpeg reading $video: $(head -3 "$work/ffmpeg.err")"
  done
else
  grep -q "built without video support" "$work/err" || fail "show render: $(cat "$work/err")"
fi

# Figures whose dances change how their cells look: the screen never comes
# back as it began within 8 s, and show gif says its loop jumps.
printf '\033[11;10H\033[91m#\033[12;10H\033[92m>\033[11;22H\033[91m#\033[12;22H\033[92m>\033[11;34H\033[91m#\033[12;34H\033[92m>' \
  >"$work/changing.ans"
"$kit" scr from-ans "$work/changing.ans" "$work/changing.SCR" 2>/dev/null
expect 0 "the loop jumps where it begins again" \
  "$kit" show gif -o "$work/changing.gif" --picture "$work/changing.SCR" --time 21:30:00.00
[ -s "$work/changing.gif" ] || fail "no GIF of a picture whose loop does not join"

# A figure in row 1 ends the show with error 5, as in the show: the
# recording is still written, with a warning.
printf '<' >"$work/row1.ans"
"$kit" scr from-ans "$work/row1.ans" "$work/row1.SCR"
expect 0 "the show ends with run-time error 5, Illegal function call" \
  "$kit" show record -o "$work/row1.cast" --picture "$work/row1.SCR" --time 12:00
[ -s "$work/row1.cast" ] || fail "no recording of a show that ends with an error"

# ANSI art is a picture too: drawn as the screen image made of it.
art="$root/tests/fixtures/kit/colours.ans"
"$kit" scr from-ans "$art" "$work/colours.SCR" 2>/dev/null
expect 0 "" "$kit" scr png "$art" "$work/b.png"
expect 0 "" "$kit" scr png "$work/colours.SCR" "$work/c.png"
cmp -s "$work/b.png" "$work/c.png" || fail "ANSI art draws unlike its screen image"

# Anything but a regular file under the name is written through, not replaced.
mkdir "$work/links"
: >"$work/links/target.cast"
ln -s target.cast "$work/links/link.cast"
expect 0 "" "$kit" show record -o "$work/links/link.cast" --picture "$picture" --time 21:30:00.00
[ -L "$work/links/link.cast" ] || fail "the symbolic link was replaced"
cmp -s "$work/links/target.cast" "$work/a.cast" || fail "the recording did not go through the link"
mkfifo "$work/links/fifo"
# The reader gives up when no writer comes, so that a failure cannot hang.
timeout 60 cat "$work/links/fifo" >"$work/links/from-fifo" &
reader=$!
expect 0 "" "$kit" scr png "$picture" "$work/links/fifo"
wait "$reader"
[ -p "$work/links/fifo" ] || fail "the FIFO was replaced"
"$kit" scr png "$picture" "$work/d.png"
cmp -s "$work/links/from-fifo" "$work/d.png" || fail "the PNG did not go through the FIFO"

# The README's pictures are what the commands make today.
mkdir "$work/previews"
bash "$root/assets/make_previews.sh" "$kit" "$work/previews" 2>"$work/err" || fail "make_previews.sh: $(cat "$work/err")"
for file in velqua.png velqua-preview.gif; do
  cmp -s "$work/previews/$file" "$root/assets/$file" ||
    fail "assets/$file is not what the commands make today: run make previews"
done

[ "$failures" = 0 ] && echo "kit media: all passed"
[ "$failures" = 0 ]  # a count as the status could wrap, or read as 77 (skipped)
