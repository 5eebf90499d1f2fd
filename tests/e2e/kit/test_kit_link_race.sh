#!/bin/bash
# A race for a planted link: one user writes a new output again and again
# into a sticky shared folder of the test's own while another flips the
# output's name between nothing, a link to a null device and a link to the
# first user's own file, as fast as it can. Whichever moment the flip comes
# between the kit's look at the name and its write, the file the link
# leads to stays as it was. Bounded in runs and in time; the flipper is
# ended by its pid. Needs root (for the two users, made with setpriv).
# Called as: test_kit_link_race.sh <velqua binary> <build dir>.
set -u
. "$(dirname "$0")/kit_lib.sh"

RUNS=400
SECONDS_AT_MOST=60
VICTIM=1234
ATTACKER=65534
as() { local id=$1; shift; setpriv --reuid="$id" --regid="$id" --clear-groups "$@"; }
if [ "$(id -u)" != 0 ]; then
  echo "skipped: the race needs root to be two users"
  exit 77
fi
if ! as "$ATTACKER" true 2>"$work/setpriv.err"; then
  echo "skipped: setpriv cannot become uid $ATTACKER: $(head -n 1 "$work/setpriv.err")"
  exit 77
fi

chmod 755 "$work"
cd "$work" || exit 1
printf '\033[1;33;44mVELQUA\033[0m\r\n' >small.ans
mkdir shared victim
chmod 1777 shared
chown "$VICTIM:$VICTIM" victim
head -c 4200 /dev/zero | tr '\0' v >victim/precious
chown "$VICTIM:$VICTIM" victim/precious
cp victim/precious precious.copy
# A null device of the test's own for the link to lead to; a plain file
# where this folder takes no devices.
mknod null c 1 3 2>/dev/null || : >null
chmod 666 null 2>/dev/null

# The flipper: the name absent, a link to the null device, a link to the
# victim's file, round and round until it is ended. The system's python:
# a user's own (pyenv's) may be closed to the flipper. Started by setpriv
# itself, not the function (a subshell), so that $! is the flipper's pid:
# setpriv becomes python.
python=/usr/bin/python3
[ -x "$python" ] || python="$(command -v python3)"
setpriv --reuid="$ATTACKER" --regid="$ATTACKER" --clear-groups "$python" -c '
import os, sys
name, null, precious = sys.argv[1:]
while True:
    for target in (None, null, precious):
        try:
            os.unlink(name)
        except OSError:
            pass
        if target is not None:
            try:
                os.symlink(target, name)
            except OSError:
                pass
' "$work/shared/X" "$work/null" "$work/victim/precious" &
flipper=$!
trap 'kill "$flipper" 2>/dev/null; wait "$flipper" 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT

written=0 refused=0 runs=0
deadline=$((SECONDS + SECONDS_AT_MOST))
while [ "$runs" -lt "$RUNS" ] && [ "$SECONDS" -lt "$deadline" ]; do
  runs=$((runs + 1))
  as "$VICTIM" "$kit" scr from-ans small.ans shared/X 2>err
  status=$?
  case "$status" in
    0) written=$((written + 1)) ;;
    1) grep -q '^velqua-kit: shared/X: cannot write: ' err || fail "run $runs: $(cat err)"
       refused=$((refused + 1)) ;;
    *) fail "run $runs: status $status, $(cat err)" ;;
  esac
  cmp -s victim/precious precious.copy || { fail "run $runs: the victim's file was written"; break; }
  # The victim's own output holds the name against the flipper (the folder
  # is sticky): taken away, the next run races again.
  [ "$(stat -c %u shared/X 2>/dev/null)" = "$VICTIM" ] && rm -f shared/X
done
kill "$flipper" || fail "the flipper had ended before the runs did"
wait "$flipper" 2>/dev/null
[ "$(stat -c %s victim/precious)" = 4200 ] || fail "the victim's file is $(stat -c %s victim/precious) bytes"
leftover="$(ls -A shared | grep -v -x X)"
[ -z "$leftover" ] || fail "left in the shared folder: $leftover"
echo "$runs runs: $written written, $refused refused"
[ "$failures" = 0 ] || exit 1
echo "kit link race: the victim's file unchanged"
