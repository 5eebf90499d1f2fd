#!/bin/bash
# The kit's outputs where others can reach: links planted in a shared sticky
# folder, files with other links, other owners or a locked folder, signals
# that end the kit at any moment, and signals ignored by whoever started it.
# All of it in a scratch folder; the other user is made with setpriv. The
# checks that need root and a second user, where neither is, are a skip
# (status 77, each named), never a pass.
# Called as: test_kit_shared_places.sh <velqua binary> <build dir>.
set -u
. "$(dirname "$0")/kit_lib.sh"

chmod 755 "$work"
cd "$work" || exit 1
"$kit" mml render -o expected.wav "L16 CDE" || fail "no reference render"
render() { "$kit" mml render -o "$1" "L16 CDE"; }
skipped=()  # what could not be tried here, with why
if [ "$(id -u)" = 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>setpriv.err; then
  nobody=1
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
else
  nobody=0
  why="not root"
  [ "$(id -u)" = 0 ] && why="setpriv cannot become uid 65534: $(head -n 1 setpriv.err)"
  skipped+=("links planted in a sticky folder by another user: $why")
  skipped+=("another owner's file and a locked folder written in place: $why")
fi

# A folder like /tmp: sticky, world-writable. A link planted there by
# another user is not followed, whatever fs.protected_symlinks says; one of
# the follower's own, or of the folder's owner, is.
if [ "$nobody" = 1 ]; then
  mkdir shared mine; chmod 1777 shared
  printf 'precious' >mine/precious
  as_nobody ln -s "$work/mine/precious" shared/planted
  as_nobody ln -s "$work/mine" shared/planted-folder
  for place in shared/planted shared/planted-folder/precious; do
    render "$place" 2>err
    status=$?
    [ "$status" = 1 ] || fail "planted link $place: status $status, not 1"
    grep -q -x "velqua-kit: $place: cannot write: Permission denied" err || fail "$place: $(cat err)"
  done
  [ "$(cat mine/precious)" = precious ] || fail "a planted link had its target replaced"
  ln -s "$work/mine/own" shared/own
  render shared/own 2>err || fail "the follower's own link: $(cat err)"
  cmp -s mine/own expected.wav || fail "the follower's own link was not followed"
  # In a shared folder of nobody's, nobody's link is the owner's.
  mkdir theirs; chown 65534:65534 theirs; chmod 1777 theirs
  as_nobody ln -s "$work/mine/theirs" theirs/link
  render theirs/link 2>err || fail "the folder owner's link: $(cat err)"
  cmp -s mine/theirs expected.wav || fail "the folder owner's link was not followed"
  [ "$(echo $(ls -A shared))" = "own planted planted-folder" ] || fail "left in shared: $(ls -A shared)"
fi

# Written in place, as cp writes over a file, where a replacement would
# lose something: the other hard links; the owner, for a writer who cannot
# give it (a shared file in a sticky folder included); the file itself, in
# a folder the writer may not change.
mkdir inplace
printf 'old' >inplace/linked; ln inplace/linked inplace/other-name
inode="$(stat -c %i inplace/linked)"
render inplace/linked 2>err || fail "hard link: $(cat err)"
cmp -s inplace/other-name expected.wav || fail "the other hard link kept the old bytes"
[ "$(stat -c %i inplace/linked)" = "$inode" ] || fail "the hard-linked file was replaced"
if [ "$nobody" = 1 ]; then
  chmod 1777 inplace
  printf 'old%.0s' $(seq 10000) >inplace/shared; chmod 666 inplace/shared
  mkdir locked; printf 'old' >locked/open; chmod 666 locked/open; chmod 755 locked
  for file in inplace/shared locked/open; do
    as_nobody "$kit" mml render -o "$file" "L16 CDE" 2>err || fail "$file as nobody: $(cat err)"
    cmp -s "$file" expected.wav || fail "$file: not written in place"
    [ "$(stat -c %U:%a "$file")" = root:666 ] || fail "$file: now $(stat -c %U:%a "$file")"
  done
  [ "$(ls -A locked)" = open ] || fail "left in the locked folder: $(ls -A locked)"
  # Root gives a replacement the old owner: nobody's file stays nobody's.
  printf 'old' >inplace/nobodys; chown 65534:65534 inplace/nobodys
  render inplace/nobodys 2>err || fail "nobody's file: $(cat err)"
  [ "$(stat -c %U inplace/nobodys)" = nobody ] || fail "nobody's file now $(stat -c %U inplace/nobodys)'s"
fi

# Whatever signal ends a long render, the old file stays and nothing is
# left beside it, SIGKILL included; a file size limit (ulimit -f) too.
# Job control keeps SIGINT and SIGQUIT from being ignored in the background.
# Some 100 MB of WAV: a second or two of work, half a minute sanitized.
notes="$(printf 'CDEFGAB%.0s' $(seq 20))"
set -m
for signal in HUP INT QUIT TERM ALRM USR1 USR2 VTALRM PROF XCPU PIPE KILL XFSZ; do
  mkdir "sig-$signal"; printf 'old' >"sig-$signal/out.wav"
  if [ "$signal" = XFSZ ]; then
    (ulimit -f 1024; exec "$kit" mml render -o "sig-$signal/out.wav" "T32 L1" "$notes") 2>err &
  else
    "$kit" mml render -o "sig-$signal/out.wav" "T32 L1" "$notes" 2>err &
  fi
  pid=$!
  if [ "$signal" != XFSZ ]; then
    signal_writer "$signal" "$pid" "$work/sig-$signal" || continue
  fi
  wait "$pid"
  status=$?
  number="$(kill -l "$signal")"
  [ "$status" = $((128 + number)) ] || fail "SIG$signal: status $status, not $((128 + number))"
  [ "$(cat "sig-$signal/out.wav")" = old ] || fail "SIG$signal: the old file was replaced"
  [ "$(ls -A "sig-$signal")" = out.wav ] || fail "SIG$signal left: $(ls -A "sig-$signal")"
done

# A signal ignored when the kit started (nohup, a script's background job)
# stays ignored: the render goes on to its end.
mkdir ignored
tune="$(printf 'CDEFGAB%.0s' $(seq 10))"
(trap '' HUP USR1; exec "$kit" mml render -o ignored/out.wav "T32 L1" "$tune") 2>err &
pid=$!
if signal_writer HUP "$pid" "$work/ignored"; then
  kill -USR1 "$pid"
  wait "$pid"
  status=$?
  [ "$status" = 0 ] || fail "ignored HUP and USR1: status $status, $(cat err)"
  "$kit" mml render -o ignored/expected.wav "T32 L1" "$tune"
  cmp -s ignored/out.wav ignored/expected.wav || fail "ignored HUP and USR1 cut the render short"
fi

# A signal while a file that stays in place (another hard link to it) is
# written: its output is gathered aside, so the file keeps its old bytes
# under both names, its inode, and nothing is left beside it.
for signal in TERM KILL; do
  mkdir "place-$signal"; printf 'old' >"place-$signal/out.wav"
  ln "place-$signal/out.wav" "place-$signal/other"
  inode="$(stat -c %i "place-$signal/out.wav")"
  "$kit" mml render -o "place-$signal/out.wav" "T32 L1" "$notes" 2>err &
  pid=$!
  signal_writer "$signal" "$pid" "$work/place-$signal" || continue
  wait "$pid"
  status=$?
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "in place, SIG$signal: status $status"
  for file in out.wav other; do
    [ "$(cat "place-$signal/$file")" = old ] || fail "in place, SIG$signal: $file was changed"
  done
  [ "$(stat -c %i "place-$signal/out.wav")" = "$inode" ] || fail "in place, SIG$signal: replaced"
  [ "$(echo $(ls -A "place-$signal"))" = "other out.wav" ] ||
    fail "in place, SIG$signal left: $(ls -A "place-$signal")"
done
set +m

[ "$failures" = 0 ] || exit 1  # a count could wrap, or read as 77
if [ ${#skipped[@]} -gt 0 ]; then
  printf 'skipped: %s\n' "${skipped[@]}"
  exit 77
fi
echo "kit shared places: all passed"
