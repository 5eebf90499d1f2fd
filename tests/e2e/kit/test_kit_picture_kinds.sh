#!/bin/bash
# One rule for what a picture file is, on the real binary: a screen image
# file named .SCR without its kind marker gets the same answer from every
# command that takes a picture as the same file with the marker (the show's
# loader does not look at it), and an XBin file the same picture from every
# command that reads it; the rest refuse them in words that name the command
# that reads them. Called as: test_kit_picture_kinds.sh <velqua binary>
# <build dir>.
set -u
. "$(dirname "$0")/kit_lib.sh"
root="$(cd "$(dirname "$0")/../../.." && pwd)"
cd "$work" || exit 1

# expect STATUS STDERR-PATTERN command...: standard output in out, errors in err.
expect() {
  local status="$1" pattern="$2"; shift 2
  "$@" >out 2>err </dev/null
  local got=$?
  [ "$got" = "$status" ] || fail "$* exited $got, not $status: $(cat err)"
  if [ -z "$pattern" ]; then
    [ ! -s err ] || fail "$* wrote to stderr: $(cat err)"
  else
    grep -q -- "$pattern" err || fail "$*: stderr lacks '$pattern': $(cat err)"
  fi
}
# same NAME A B: the two files hold the same bytes.
same() { cmp -s "$2" "$3" || fail "$1: the outputs differ"; }

if "$kit" scr png "$root/assets/VELQUA.SCR" probe.png 2>&1 | grep -q "built without pictures"; then
  echo "FAIL: this velqua-kit was built without pictures: a build with tests has them"
  exit 1
fi

# The bundled picture, and the same bytes with another marker and names
# that say .SCR.
cp "$root/assets/VELQUA.SCR" MARKED.SCR
{ printf '\000'; tail -c +2 MARKED.SCR; } >NOMARK.SCR
cp NOMARK.SCR lower.scr
for picture in NOMARK.SCR lower.scr; do
  expect 0 "" "$kit" scr info "$picture"
  grep -q "kind marker  00h (the loader does not look at it)" out || fail "scr info $picture: $(cat out)"
  grep -v "kind marker\|screen image file of" out >info.unmarked
  expect 0 "" "$kit" scr info MARKED.SCR
  grep -v "kind marker\|screen image file of" out >info.marked
  same "scr info $picture" info.marked info.unmarked
  "$kit" scr to-ans "$picture" >ans.unmarked 2>err.unmarked || fail "scr to-ans $picture failed"
  "$kit" scr to-ans MARKED.SCR >ans.marked 2>err.marked
  sed "s/$picture/MARKED.SCR/" err.unmarked >err.renamed
  same "scr to-ans $picture, its warnings" err.marked err.renamed
  same "scr to-ans $picture" ans.marked ans.unmarked
  expect 1 "scr show: no terminal to draw on" setsid -w "$kit" scr show "$picture"
  expect 0 "" "$kit" scr png "$picture" unmarked.png
  "$kit" scr png MARKED.SCR marked.png
  same "scr png $picture" marked.png unmarked.png
  expect 0 "" "$kit" show record -o unmarked.cast --picture "$picture" --time 21:30:00.00
  "$kit" show record -o marked.cast --picture MARKED.SCR --time 21:30:00.00
  same "show record --picture $picture" marked.cast unmarked.cast
  expect 1 "$picture: not ANSI art: it is a screen image file (\`velqua-kit scr info\`" \
    "$kit" scr from-ans "$picture" x.scr
  expect 1 "$picture: not BIN art: it is a screen image file" "$kit" scr from-bin "$picture" x.scr
  expect 1 "$picture: not an XBin file: it is a screen image file" \
    "$kit" scr from-xbin "$picture" x.scr
done

# XBin: 80 x 1 cells, the first a yellow V on blue.
{ printf 'XBIN\032\120\000\001\000\020\000V\036'; for i in $(seq 79); do printf ' \007'; done; } >logo.xb
expect 0 "" "$kit" scr from-xbin logo.xb xb.SCR
expect 0 "" "$kit" scr png logo.xb xb.png
"$kit" scr png xb.SCR scr.png
same "scr png of XBin" scr.png xb.png
expect 0 "" "$kit" show record -o xb.cast --picture logo.xb --time 21:30:00.00
"$kit" show record -o scr.cast --picture xb.SCR --time 21:30:00.00
same "show record --picture of XBin" scr.cast xb.cast
for command in info to-ans show; do
  expect 1 "logo.xb: not a screen image file: it is an XBin file (\`velqua-kit scr from-xbin\` reads it)" \
    "$kit" scr "$command" logo.xb
done
expect 1 "logo.xb: not ANSI art: it is an XBin file (\`velqua-kit scr from-xbin\` reads it)" \
  "$kit" scr from-ans logo.xb x.scr
expect 1 "logo.xb: not BIN art: it is an XBin file" "$kit" scr from-bin logo.xb x.scr
[ ! -e x.scr ] || fail "a refused command wrote its output"

[ "$failures" = 0 ] && echo "kit picture kinds: all passed"
[ "$failures" = 0 ]
