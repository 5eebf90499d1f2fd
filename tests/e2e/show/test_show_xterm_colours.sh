#!/bin/bash
# The show in a real xterm (on an X server of the test's own): xterm drops
# COLORTERM and says TERM=xterm, yet it takes direct colour, which the show
# learns by asking it. Brown then shows as the PC's AA5500 rather than
# xterm's olive of the 16 colours; VELQUA_COLOURS=16 still has the last word.
. "$(dirname "$0")/show_lib.sh" xterm_colours "$1" "$2"

for tool in Xvfb:xvfb xterm:xterm import:imagemagick; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "skipped: ${tool%%:*} is missing (Debian package ${tool#*:})"; exit 77; }
done

# The whole screen full blocks in brown on black.
for ((row = 1; row <= 25; row++)); do cell "$row" 1 06 "$(printf '%*s' 80 '' | tr ' ' '#')"; done
picture "$work/VELQUA.SCR"
LC_ALL=C sed -i 's/#/\xdb/g' "$work/VELQUA.SCR"

# An X server of our own: it writes its display number when it is ready.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill "$xvfb" 2>/dev/null; tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT
display_known() { [ -s "$work/display" ]; }
until_ 10 display_known || { fail "Xvfb did not start: $(cat "$work/xvfb.log")"; finish; }
export DISPLAY=":$(cat "$work/display")"

# colour SESSION SETTINGS...: the colour of the middle of the xterm window
# once the show draws, as #RRGGBB.
colour() {
  local session="$1"; shift
  xterm -geometry 80x25+0+0 -bg '#123456' -fg '#FEDCBA' -e sh -c \
    "cd '$work' && echo \$WINDOWID >$session.window && \
    env -u COLORTERM -u VELQUA_COLOURS TERM=xterm LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy $* \
    '$bin' 2>$session.err; echo \$? >$session.exit; sleep 600" &
  local terminal=$! seen=""
  window_known() { [ -s "$work/$session.window" ]; }
  # The first frame has come once the middle is no longer the colour the
  # window starts in.
  drawn() {
    seen=$(import -window "$(cat "$work/$session.window")" -crop 1x1+240+160 \
      -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n1)
    [ -n "$seen" ] && [ "$seen" != "#123456" ]
  }
  if until_ 10 window_known && until_ 10 drawn; then
    echo "$seen"
  fi
  kill "$terminal" 2>/dev/null
  wait "$terminal" 2>/dev/null
}

direct=$(colour asked)
[ "$direct" = "#AA5500" ] || fail "TERM=xterm: brown shows as '$direct', not #AA5500"
sixteen=$(colour chosen16 VELQUA_COLOURS=16)
[ -n "$sixteen" ] && [ "$sixteen" != "#AA5500" ] ||
  fail "VELQUA_COLOURS=16: brown shows as '$sixteen', xterm's own of the 16 colours expected"
finish
