#!/bin/bash
# No sound device at all (no card, no sound server: this is how a container
# runs it): the tune's ticks run silently, its end ends the show, and no
# sound library has written to the terminal. How long the show lasts
# against the tune's schedule is the real clock's: `make bench` measures it
# (its row "No sound device: a whole show's length against the tune's
# schedule", aim within 0.5 %); the ticks' times are decided exactly by the
# tick clock's unit tests.
. "$(dirname "$0")/../show/show_lib.sh" audio-no-device "$1" "$2"

cell 1 1 0E "velqua"
cell 12 30 1F "no sound device"
picture "$work/VELQUA.SCR"
reference "$work/picture.ref"
show_reference picture "$work/picture.ref"

started=$SECONDS
tmux_ new-session -d -s show -x 80 -y 25 -c "$work" \
  "env -u COLORTERM -u SDL_AUDIODRIVER LC_ALL=C.UTF-8 '$bin'; echo \$? >show.exit; sleep 600"
until_ 90 ended show || fail "the show did not end at the end of the tune"
elapsed=$((SECONDS - started))
[ "$(cat "$work/show.exit" 2>/dev/null)" = 0 ] || fail "exit status $(cat "$work/show.exit" 2>/dev/null)"
# The picture's text and nothing else: no library has written a word.
[ "$(plain show)" = "$(plain picture)" ] ||
  fail "the screen is not the picture alone:"$'\n'"$(plain show)"
echo "the show ended by itself after about ${elapsed} s (measured, not judged)"
finish
