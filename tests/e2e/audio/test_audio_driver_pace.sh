#!/bin/bash
# SDL's dummy driver calls back on a clock of its own that runs some 5 %
# fast; the tune keeps the pace of its tick all the same, so that a show
# with the dummy driver lasts as long as one with no device at all. Both
# run at once, in tmux, each timed from its start to its end on the
# monotonic clock. The bound here (1 %) leaves a loaded machine its
# scheduling; the bench measures the difference itself.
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
dummy_ms=$(length dummy) silent_ms=$(length no-such-driver)
echo "dummy driver: ${dummy_ms} ms; no device: ${silent_ms} ms"
difference=$((dummy_ms - silent_ms))
[ $((${difference#-} * 100)) -le "$silent_ms" ] ||
  fail "the dummy driver's show lasted ${dummy_ms} ms against ${silent_ms} ms with no device"
finish
