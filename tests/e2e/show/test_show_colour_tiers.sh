#!/bin/bash
# The colours the real show chooses from its environment, as tmux stores
# them: brown on black in each tier, and VELQUA_COLOURS over COLORTERM and
# TERM.
. "$(dirname "$0")/show_lib.sh" colour_tiers "$1" "$2"

cell 3 5 06 "B"
picture "$work/VELQUA.SCR"
shows() { plain "$1" | grep -q "B"; }

# tier SESSION EXPECTED-SGR SETTINGS...: the show under the settings draws
# the brown cell with the SGR tmux reports back.
tier() {
  local session="$1" expected="$2"; shift 2
  tmux_ new-session -d -s "$session" -x 80 -y 25 -c "$work" \
    "env -u COLORTERM -u VELQUA_COLOURS LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy $* '$bin'; \
     echo \$? >$session.exit; sleep 600"
  until_ 10 shows "$session" || { fail "$session: no picture"; return; }
  capture "$session" | sed -n 3p | cat -v | grep -qF "$expected" ||
    fail "$session: brown is not $expected: $(capture "$session" | sed -n 3p | cat -v)"
  press_until_ended "$session" x || fail "$session: a key did not end the show"
}

# tmux names its terminal tmux-256color: the nearest fixed entries.
tier fixed256 '^[[38;5;130m^[[48;5;16mB'
tier direct '^[[38;2;170;85;0m^[[48;2;0;0;0mB' COLORTERM=truecolor
tier by_term '^[[38;2;170;85;0m^[[48;2;0;0;0mB' TERM=xterm-kitty
tier ansi '^[[33m^[[40mB' TERM=xterm
tier chosen16 '^[[33m^[[40mB' COLORTERM=truecolor VELQUA_COLOURS=16
tier chosen_direct '^[[38;2;170;85;0m^[[48;2;0;0;0mB' VELQUA_COLOURS=truecolor
finish
