#!/bin/bash
# The tune on a sound device: SDL's disk driver stands in for the card and
# writes what it is given. Every edge of the capture lies on the sample that
# the tune's note-queue entries put it on, from the first note to where the
# end of the tune ended the show.
. "$(dirname "$0")/../show/show_lib.sh" audio-capture "$1" "$2"
command -v python3 >/dev/null || { echo "FAIL: python3 is missing"; exit 1; }

# No figures: no animation holds up the music handler, so the phrases follow
# one another as the kit's simulated show plays them.
cell 1 1 0E "velqua"
picture "$work/VELQUA.SCR"
"$build/velqua-kit" tune entries >"$work/entries.txt" || fail "velqua-kit tune entries failed"

tmux_ new-session -d -s show -x 80 -y 25 -c "$work" \
  "env -u COLORTERM LC_ALL=C.UTF-8 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=capture.raw \
   '$bin'; echo \$? >show.exit; sleep 600"
until_ 90 ended show || fail "the show did not end at the end of the tune"
[ "$(cat "$work/show.exit" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$work/show.exit" 2>/dev/null)"
if [ -s "$work/capture.raw" ]; then
  python3 "$(dirname "$0")/audio_capture_check.py" "$work/capture.raw" "$work/entries.txt" ||
    fail "the capture does not follow the tune"
else
  fail "the disk driver wrote no capture"
fi
finish
