#!/bin/bash
# Every velqua-kit command that writes a file, on every kind of thing that
# may stand under the name: nothing is ever replaced or damaged. All of it
# in a scratch folder, devices made there with mknod.
# Called as: test_kit_outputs.sh <velqua binary> <build dir>.
set -u
. "$(dirname "$0")/kit_lib.sh"

# The inputs of the writing commands; each command writes its output to $1.
printf '\033[1;33;44mVELQUA\033[0m\r\n' >"$work/in.ans"
for row in $(seq 25); do echo "x"; done >"$work/pic.txt"
{ printf '[legend]\nx = 1E\n  = 07\n[grid]\n'; for row in $(seq 25); do echo "x"; done; } >"$work/pic.colours"
from_ans() { "$kit" scr from-ans "$work/in.ans" "$1"; }
from_text() { "$kit" scr from-text "$work/pic.txt" "$work/pic.colours" "$1"; }
mml_render() { "$kit" mml render -o "$1" "L16 CDE"; }
tune_render() { "$kit" tune render -o "$1"; }
writers="from_ans from_text mml_render tune_render"

# What each command writes, as a plain file.
mkdir "$work/expected"
for w in $writers; do
  $w "$work/expected/$w" || fail "$w: no output"
done

mkdir "$work/t"
cd "$work/t" || exit 1
skipped=()  # what could not be tried here, with why
have_devices=1
# Not root, or a folder mounted nodev: no devices to try.
{ mknod null c 1 3 && mknod full c 1 7 && : >>null; } 2>"$work/mknod.err" || have_devices=0
[ "$have_devices" = 1 ] || skipped+=("devices: cannot make them here: $(head -n 1 "$work/mknod.err")")

for w in $writers; do
  want="$work/expected/$w"
  # A new file and an old one: replaced whole, permission bits kept, nothing beside.
  rm -f out; $w out 2>err || fail "$w: new file: $(cat err)"
  cmp -s out "$want" || fail "$w: new file differs"
  printf 'old' >out; chmod 640 out
  $w out 2>err || fail "$w: old file: $(cat err)"
  cmp -s out "$want" || fail "$w: old file not replaced"
  [ "$(stat -c %a out)" = 640 ] || fail "$w: permission bits $(stat -c %a out), not 640"

  # A link: its target is written, the link stays; a link planted at the
  # old temporary name leads nowhere.
  printf 'old' >target; ln -sf target link
  printf 'keep' >victim; ln -sf victim out.part
  $w link 2>err || fail "$w: link: $(cat err)"
  [ -L link ] || fail "$w: the link was replaced"
  cmp -s target "$want" || fail "$w: the link's target was not written"
  [ "$(cat victim)" = keep ] || fail "$w: a planted link at out.part was written through"
  $w out 2>err || fail "$w: beside a planted link: $(cat err)"
  [ "$(cat victim)" = keep ] || fail "$w: a planted link at out.part was written through"

  # A FIFO is written through to its reader.
  mkfifo fifo
  cat fifo >from-fifo &
  reader=$!
  # A writer that fails lets the reader go with an empty opening.
  $w fifo 2>err || { fail "$w: fifo: $(cat err)"; : >fifo; }
  wait "$reader"
  [ -p fifo ] || fail "$w: the FIFO was replaced"
  cmp -s from-fifo "$want" || fail "$w: the FIFO's reader got other bytes"
  rm -f fifo from-fifo

  # - is standard output, and no file named -.
  $w - >stdout 2>err || fail "$w: -: $(cat err)"
  cmp -s stdout "$want" || fail "$w: - wrote other bytes"
  [ ! -e ./- ] || fail "$w: made a file named -"

  # Devices: written through, a full one a failure with status 1.
  if [ "$have_devices" = 1 ]; then
    $w null 2>err || fail "$w: null: $(cat err)"
    [ -c null ] || fail "$w: the null device was replaced"
    $w full 2>err
    status=$?
    [ "$status" = 1 ] || fail "$w: a full device gave status $status"
    grep -q "^velqua-kit: full: cannot write: No space left on device$" err ||
      fail "$w: full: $(cat err)"
    [ -c full ] || fail "$w: the full device was replaced"
  fi

  # Refused places: a folder, a place under a file, a missing folder.
  mkdir -p folder
  for place in folder out/inside missing/out; do
    $w "$place" 2>err
    status=$?
    [ "$status" = 1 ] || fail "$w $place: status $status, not 1"
    grep -q "^velqua-kit: $place: cannot write: " err || fail "$w $place: $(cat err)"
  done
  [ -d folder ] && [ -z "$(ls folder)" ] || fail "$w: the folder was touched"
  rm -f out target link victim out.part stdout err
  remaining="$(ls -A | grep -v -x -e null -e full -e folder)"
  [ -z "$remaining" ] || fail "$w: left behind: $remaining"
done

# Standard output on a full device: text and binary alike, a message and status 1.
if [ "$have_devices" = 1 ]; then
  for command in "tune entries" "mml render -o - A" "scr to-ans $work/expected/from_ans"; do
    # shellcheck disable=SC2086
    "$kit" $command >full 2>err
    status=$?
    [ "$status" = 1 ] || fail "$command > full: status $status"
    grep -q "^velqua-kit: standard output: cannot write" err || fail "$command > full: $(cat err)"
  done
fi

# As somebody who may not write here: refused, status 1, the file intact.
if [ "$(id -u)" = 0 ]; then
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
else
  as_nobody() { "$@"; }
fi
mkdir "$work/locked"
printf 'keep' >"$work/locked/old"
chmod 755 "$work"; chmod 555 "$work/locked"; chmod 444 "$work/locked/old"
if as_nobody test ! -w "$work/locked"; then
  for place in locked/new locked/old; do
    as_nobody "$kit" mml render -o "$work/$place" A 2>"$work/err"
    status=$?
    [ "$status" = 1 ] || fail "unwritable $place: status $status"
    grep -q "$place: cannot write: Permission denied" "$work/err" || fail "$place: $(cat "$work/err")"
  done
  [ "$(cat "$work/locked/old")" = keep ] || fail "an unwritable file was replaced"
  [ "$(ls -A "$work/locked")" = old ] || fail "left in an unwritable folder: $(ls -A "$work/locked")"
else
  skipped+=("unwritable places: no user here lacks the permission to write")
fi
chmod 755 "$work/locked"

# Ctrl+C in the middle of a long render: the old file stays, no temporary.
# Job control keeps SIGINT from being ignored in the background job.
set -m
mkdir "$work/long"
printf 'old' >"$work/long/out.wav"
notes="$(printf 'CDEFGAB%.0s' $(seq 143))"
"$kit" mml render -o "$work/long/out.wav" "T32 L1" "$notes" 2>"$work/err" &
render=$!
if signal_writer INT "$render" "$work/long"; then
  wait "$render"
  status=$?
  [ "$status" = 130 ] || fail "interrupted render: status $status, not 130 (killed by SIGINT)"
  [ "$(cat "$work/long/out.wav")" = old ] || fail "an interrupted render replaced the file"
  [ "$(ls -A "$work/long")" = out.wav ] || fail "an interrupted render left: $(ls -A "$work/long")"
fi
set +m

# A link whose text is longer than any first guess at its size, as the
# links under /proc (which report a size of 0) can be: /proc/self/cwd in a
# folder whose path is over 256 bytes long, beside a folder whose name is
# that one's cut short. The output lands in the folder asked for.
here="$work/$(printf 'a%.0s' $(seq 200))/$(printf 'b%.0s' $(seq 120))cd"
cut="${here:0:256}"  # where a text read into 256 bytes would lead
mkdir -p "$here" "$cut"
for w in $writers; do
  (cd "$here" && $w /proc/self/cwd/out) 2>"$work/err" || fail "$w /proc/self/cwd/out: $(cat "$work/err")"
  cmp -s "$here/out" "$work/expected/$w" || fail "$w /proc/self/cwd/out: not written in the current folder"
  [ -z "$(ls -A "$cut")" ] || fail "$w /proc/self/cwd/out: written in the folder its path cut short names"
done

[ "$failures" = 0 ] || exit 1  # a count could wrap, or read as 77
if [ ${#skipped[@]} -gt 0 ]; then
  printf 'skipped: %s\n' "${skipped[@]}"
  exit 77
fi
echo "kit outputs: all passed"
