#!/bin/bash
# velqua-kit's exit statuses and messages, and the ANSI art round trip, on
# the real binary. Called as: test_kit_cli.sh <velqua binary> <build dir>.
set -u
. "$(dirname "$0")/kit_lib.sh"
fixtures="$(cd "$(dirname "$0")/../../fixtures/kit" && pwd)"

# expect STATUS STDERR-PATTERN command...: the status, and a one-line
# message matching the pattern (empty pattern: no message at all).
expect() {
  local status="$1" pattern="$2"; shift 2
  "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" = "$status" ] || fail "$* exited $got, not $status"
  if [ -z "$pattern" ]; then
    [ ! -s "$work/err" ] || fail "$* wrote to stderr: $(cat "$work/err")"
  else
    grep -q -- "$pattern" "$work/err" || fail "$*: stderr lacks '$pattern': $(cat "$work/err")"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "$*: message is not one line: $(cat "$work/err")"
  fi
}

expect 0 "" "$kit" --help
grep -q "scr from-ans" "$work/out" || fail "--help lists no commands"
expect 0 "" "$kit" scr from-ans --help
grep -q "Example" "$work/out" || fail "scr from-ans --help has no example"
expect 0 "" "$kit" --version
grep -q "^velqua-kit [0-9][0-9.]*$" "$work/out" || fail "--version: $(cat "$work/out")"
# Every command explains itself with an example.
"$kit" --help | sed -n 's/^  \(scr\|mml\|tune\) \([a-z-]*\) .*/\1 \2/p' >"$work/commands"
[ "$(wc -l <"$work/commands")" -ge 12 ] || fail "--help lists $(wc -l <"$work/commands") commands"
while read -r group name; do
  expect 0 "" "$kit" "$group" "$name" --help
  grep -q "^Examples\?:" "$work/out" || fail "$group $name --help has no example"
done <"$work/commands"
# mml --help is the music language in brief.
expect 0 "" "$kit" mml --help
for word in "T n" "MB" "N n" "T31: tempo below 32" "error 13" "mml play"; do
  grep -q -- "$word" "$work/out" || fail "mml --help lacks '$word'"
done
expect 2 "no command given" "$kit"
expect 2 "unknown command frobnicate" "$kit" frobnicate
expect 2 "unknown command scr paint" "$kit" scr paint
expect 2 "scr from-ans: expected IN.ans OUT.SCR" "$kit" scr from-ans only-one
expect 2 "unknown option --bogus" "$kit" scr to-ans x.scr --bogus
expect 2 "tune entries: expected no operands" "$kit" tune entries extra
expect 1 "missing.ans: cannot read: No such file or directory" \
  "$kit" scr from-ans "$work/missing.ans" "$work/out.scr"
printf '\033[1;33;44mVELQUA\033[0m\r\n' >"$work/plain.ans"
expect 1 "cannot write" "$kit" scr from-ans "$work/plain.ans" "$work/no/such/dir.scr"
printf '\375\000\270' >"$work/tiny.scr"
expect 1 "tiny.scr: offset 0: 3 bytes, too short for the 7-byte header" \
  "$kit" scr info "$work/tiny.scr"

# from-ans writes the whole text screen: header FD, B800h:0000h, 4000 bytes.
expect 0 "" "$kit" scr from-ans "$work/plain.ans" "$work/plain.scr"
[ "$(stat -c %s "$work/plain.scr")" = 4007 ] || fail "plain.scr is not 4007 bytes"
[ "$(head -c 9 "$work/plain.scr" | od -An -tx1 | tr -d ' ')" = fd00b80000a00f561e ] ||
  fail "plain.scr has the wrong header or first cell"
expect 0 "the art is 30 rows tall" "$kit" scr from-ans "$fixtures/wrap.ans" "$work/wrap.scr"

# The round trip: to-ans, then from-ans, gives back the same file.
for art in colours cursor sauce_ice; do
  "$kit" scr from-ans "$fixtures/$art.ans" "$work/$art.scr" 2>/dev/null
  expect 0 "" "$kit" scr to-ans "$work/$art.scr"
  mv "$work/out" "$work/$art.back.ans"
  expect 0 "" "$kit" scr from-ans "$work/$art.back.ans" "$work/$art.back.scr"
  cmp -s "$work/$art.scr" "$work/$art.back.scr" || fail "$art: the round trip changed the picture"
done
# The UTF-8 of to-ans --utf8 reads back into the same file, from standard input.
for art in colours cursor sauce_ice; do
  "$kit" scr to-ans "$work/$art.scr" --utf8 | "$kit" scr from-ans - "$work/$art.utf8.scr" 2>"$work/err"
  cmp -s "$work/$art.scr" "$work/$art.utf8.scr" || fail "$art: the UTF-8 round trip changed it"
  [ ! -s "$work/err" ] || fail "$art: the UTF-8 round trip warned: $(cat "$work/err")"
done
expect 2 "exclude each other" "$kit" scr from-ans --utf8 --cp437 "$work/plain.ans" "$work/x.scr"

# XBin and BIN: the first cell lands in the screen image file's first cell.
{ printf 'XBIN\032\120\000\001\000\020\000V\036'; head -c 158 /dev/zero; } >"$work/one.xb"
expect 0 "" "$kit" scr from-xbin "$work/one.xb" "$work/xb.scr"
[ "$(head -c 9 "$work/xb.scr" | od -An -tx1 | tr -d ' ')" = fd00b80000a00f561e ] ||
  fail "from-xbin wrote the wrong header or first cell"
{ printf 'V\036'; head -c 318 /dev/zero; } >"$work/one.bin"
expect 0 "" "$kit" scr from-bin "$work/one.bin" "$work/bin.scr"
cmp -s "$work/xb.scr" "$work/bin.scr" || fail "from-bin and from-xbin differ on the same cells"
expect 1 "one.xb: not a screen image file: it is an XBin file" "$kit" scr info "$work/one.xb"

# A plain 80 x 25 dump without SAUCE: read as 160 columns, with a warning
# that says how to give the width, and whole with --width 80.
for row in $(seq 25); do printf 'A\036%.0s' $(seq 80); done >"$work/screen.bin"
"$kit" scr from-bin "$work/screen.bin" "$work/wide.scr" 2>"$work/err"
grep -q -- "--width 80 reads it as 25 rows of 80 columns" "$work/err" ||
  fail "from-bin of a plain 80 x 25 dump: no hint of --width: $(cat "$work/err")"
expect 0 "" "$kit" scr from-bin "$work/screen.bin" "$work/narrow.scr" --width 80
[ "$(tail -c 2 "$work/narrow.scr" | od -An -tx1 | tr -d ' ')" = 411e ] ||
  fail "from-bin --width 80 did not fill the last cell"
expect 2 "--width 0: expected a whole number from 1 to 510" \
  "$kit" scr from-bin "$work/screen.bin" "$work/x.scr" --width 0

# What scr info warns of is said when a picture is made: an empty file,
# and a figure in row 1, in each reader.
: >"$work/empty.ans"
expect 0 "empty.ans: the file is empty; the picture is blank" \
  "$kit" scr from-ans "$work/empty.ans" "$work/empty-ans.scr"
printf '<' >"$work/row1.ans"
printf '<\007' >"$work/row1.bin"
{ printf 'XBIN\032\120\000\001\000\020\000<\007'; head -c 158 /dev/zero; } >"$work/row1.xb"
row1='figure "<" at row 1, column 1: the show ends with error 5'
expect 0 "row1.ans: $row1" "$kit" scr from-ans "$work/row1.ans" "$work/r1.scr"
expect 0 "row1.xb: $row1" "$kit" scr from-xbin "$work/row1.xb" "$work/r2.scr"
expect 0 "row1.bin: $row1" "$kit" scr from-bin "$work/row1.bin" "$work/r3.scr" --width 1
{ echo "<"; for row in $(seq 24); do echo "x"; done; } >"$work/row1.txt"
{ printf '[legend]\n< = 0F\nx = 1E\n  = 07\n[grid]\n'; cat "$work/row1.txt"; } >"$work/row1.colours"
expect 0 "row1.txt: $row1" "$kit" scr from-text "$work/row1.txt" "$work/row1.colours" "$work/r4.scr"
expect 1 "plain.ans: not an XBin file" "$kit" scr from-xbin "$work/plain.ans" "$work/x.scr"

# Commands that read a screen image file refuse anything else.
: >"$work/empty.scr"
for command in info to-ans show; do
  expect 1 "plain.ans: not a screen image file: it looks like ANSI art" \
    "$kit" scr "$command" "$work/plain.ans"
  expect 1 "empty.scr: not a screen image file: it is empty" "$kit" scr "$command" "$work/empty.scr"
done

printf '\x1b[5;41mB\x1a' | "$kit" scr from-ans /dev/stdin "$work/blink.scr" 2>/dev/null
expect 0 "" "$kit" scr to-ans "$work/blink.scr" --utf8
grep -q "B" "$work/out" || fail "to-ans --utf8 lost the character"

# from-text: the source form of the bundled picture; faults name file and line.
for row in $(seq 25); do echo "x"; done >"$work/pic.txt"
printf '[legend]\nx = 1E\n  = 07\n[grid]\n' >"$work/pic.colours"
for row in $(seq 25); do echo "x"; done >>"$work/pic.colours"
expect 0 "" "$kit" scr from-text "$work/pic.txt" "$work/pic.colours" "$work/pic.scr"
[ "$(head -c 9 "$work/pic.scr" | od -An -tx1 | tr -d ' ')" = fd00b80000a00f781e ] ||
  fail "from-text wrote the wrong header or first cell"
sed -i 's/^x = 1E$/x = 1G/' "$work/pic.colours"
expect 1 "pic.colours: line 2" "$kit" scr from-text "$work/pic.txt" "$work/pic.colours" "$work/p2.scr"

# scr show needs a terminal to draw on.
expect 1 "scr show: no terminal to draw on" setsid -w "$kit" scr show "$work/plain.scr"

# mml entries: one line per entry; a refused string gives its error and where.
expect 0 "" "$kit" mml entries A
[ "$(cat "$work/out")" = "$(printf 'Note 262 1760\nGap 37 0')" ] || fail "mml entries A: $(cat "$work/out")"
expect 1 "^velqua-kit: L65: length above 64 (Illegal function call, error 5, at character 7)$" \
  "$kit" mml entries T100L65
expect 1 "O9: octave above 6 (Illegal function call, error 5, at character 2 of string 2)$" \
  "$kit" mml entries C O9
expect 2 "mml entries: expected STRING..." "$kit" mml entries
expect 0 "" "$kit" tune entries
[ "$(wc -l <"$work/out")" = 322 ] || fail "tune entries: $(wc -l <"$work/out") lines, not 322"

# mml render and tune render: WAV, 48000 Hz mono 16-bit, one tick of
# silence, the entries, the last edge settled (16 samples).
samples() { echo $(( ($1 * 4915200 + 59658) / 59659 + 16 )); }
expect 0 "" "$kit" mml render -o "$work/a.wav" A
[ "$(head -c 44 "$work/a.wav" | od -An -tx1 | tr -d ' \n' | cut -c1-8,17-80)" = \
  5249464657415645666d7420100000000100010080bb0000007701000200100064617461 ] ||
  fail "a.wav: not a 48000 Hz mono 16-bit WAV"
[ "$(stat -c %s "$work/a.wav")" = $(( 44 + 2 * $(samples 300) )) ] || fail "a.wav: wrong length"
expect 2 "mml render: -o OUT.wav is needed" "$kit" mml render A
expect 1 "L65: length above 64 (Illegal function call, error 5, at character 3)" \
  "$kit" mml render -o "$work/b.wav" L65
[ ! -e "$work/b.wav" ] || fail "a refused string still wrote b.wav"
expect 0 "" "$kit" tune render -o "$work/tune.wav"
[ "$(stat -c %s "$work/tune.wav")" = $(( 44 + 2 * $(samples $((161 * 88 + 1))) )) ] ||
  fail "tune.wav: wrong length"

[ "$failures" = 0 ] && echo "kit cli: all passed"
[ "$failures" = 0 ]  # a count as the status could wrap, or read as 77 (skipped)
