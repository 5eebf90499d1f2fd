#!/bin/bash
# A sound server that stops answering never holds the show up: not one that
# takes the connection and never replies (a key still ends the show, and
# soon), and not one stopped while the show plays through it (the tune goes
# on without it and its end still ends the show; a key still ends it). Each
# way the terminal is given back as it was found. The servers are the
# test's own: a socket nobody serves, and a PulseAudio server of its own,
# stopped and continued by its process id.
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../show/show_lib.sh" audio-stalled-server "$1" "$2"
. "$here/pulse_server.sh"
for tool in python3 pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
mute=
trap '[ -n "$mute" ] && kill "$mute" 2>/dev/null; [ -n "$pulse_pid" ] && kill -CONT "$pulse_pid";
      pulse_stop; tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT

cell 1 1 0E "velqua"
cell 12 30 1F "a server that stopped"
picture "$work/VELQUA.SCR"
shows_picture() { plain "$1" | grep -q "a server that stopped"; }

# show_through SESSION SERVER: the show in its own pane, with the server
# given as a client of PulseAudio (and ALSA's PulseAudio plugin) finds it.
show_through() {
  rm -f "$work/$1".*
  tmux_ new-session -d -s "$1" -x 80 -y 25 -c "$work" \
    "stty -g >$1.stty-before; env -u COLORTERM -u SDL_AUDIODRIVER LC_ALL=C.UTF-8 \
     XDG_RUNTIME_DIR='$XDG_RUNTIME_DIR' HOME='$HOME' PULSE_SERVER='$2' '$bin'; $(after_command "$1")"
}

# A socket that takes the connection and never answers, in a home and
# runtime folder where no other server is found.
mkdir -p "$work/mute-home" "$work/mute-runtime"
chmod 700 "$work/mute-runtime"
export HOME="$work/mute-home" XDG_RUNTIME_DIR="$work/mute-runtime"
unset PULSE_RUNTIME_PATH PULSE_COOKIE DBUS_SESSION_BUS_ADDRESS
python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(8); held = []
while True: held.append(s.accept()[0])
' "$work/unanswered.sock" &
mute=$!
until_ 10 test -S "$work/unanswered.sock" || fail "the mute socket did not come up"
show_through mute "unix:$work/unanswered.sock"
until_ 10 shows_picture mute || fail "mute: no picture"
sleep 2  # well into the tune, which runs on the silent time base
press_until_ended mute x || fail "mute: a key did not end the show"
expect_end mute 0

pulse_start "$work/pulse" || { fail "no PulseAudio server"; finish; }

# Two shows through the real server, which is stopped once both play
# through it: one waits for its tune's end, the other gets a key.
show_through tune "$PULSE_SERVER"
show_through key "$PULSE_SERVER"
playing() { [ "$(pactl list short sink-inputs 2>/dev/null | wc -l)" -ge 2 ]; }
until_ 10 playing || fail "the shows did not play through the server"
until_ 10 shows_picture tune || fail "tune: no picture"
kill -STOP "$pulse_pid"
sleep 2
press_until_ended key x || fail "key: a key did not end the show"
expect_end key 0
until_ 60 ended tune || fail "tune: the tune's end did not end the show"
expect_end tune 0
shows_picture tune || fail "tune: the picture is gone"
kill -CONT "$pulse_pid"
finish
