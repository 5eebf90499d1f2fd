#!/bin/bash
# SDL's dummy driver calls back on a clock of its own that runs some 5 %
# fast; the tune keeps the pace of its tick all the same. Here: a show
# with the dummy driver and one with no device at all, run at once in
# tmux, both play the whole tune and end of themselves with status 0. How
# long each lasts is the real clock's to say: `make bench` compares the
# two lengths (its row "SDL's dummy driver", aim within 1 %), and the pace
# itself is decided in simulated time by the stream pacer's unit tests.
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../show/show_lib.sh" audio-driver-pace "$1" "$2"
command -v python3 >/dev/null || { echo "FAIL: python3 is missing (Debian package python3)"; exit 1; }

cell 1 1 0E "velqua"
cell 12 30 1F "the dummy driver"
picture "$work/VELQUA.SCR"

for driver in dummy no-such-driver; do
  tmux_ new-session -d -s "$driver" -x 80 -y 25 -c "$work" \
    "env -u COLORTERM LC_ALL=C.UTF-8 SDL_AUDIODRIVER=$driver \
     python3 '$here/audio_stamped_run.py' $driver.stamps '$bin'; echo \$? >$driver.exit; sleep 600"
done
for driver in dummy no-such-driver; do
  until_ 90 ended "$driver" || fail "$driver: the show did not end at the end of the tune"
  [ "$(cat "$work/$driver.exit" 2>/dev/null)" = 0 ] ||
    fail "$driver: exit status $(cat "$work/$driver.exit" 2>/dev/null)"
done
length() { (eval "$(cat "$work/$1.stamps")"; echo $(((end_ns - start_ns) / 1000000))); }
echo "dummy driver: $(length dummy) ms; no device: $(length no-such-driver) ms (measured, not judged)"
finish
