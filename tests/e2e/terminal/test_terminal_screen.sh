# Cells and colours as tmux shows them, the cursor hidden while the driver
# runs and given back at the end, the terminal settings as found.
source "$(dirname "$0")/lib.sh"

start_driver screen end
await_drawn
E=$'\e'
rows=$(tm capture-pane -p -e)
line() { sed -n "$1p" <<<"$rows"; }
# Yellow on blue; the rest of the line keeps the shell's text.
[ "$(line 1)" = "${E}[93m${E}[44mHello${E}[39m${E}[49m line 1" ] || fail "row 1: $(line 1 | cat -v)"
# ESC, BEL, CR, 01h, B0h, DBh drawn as glyphs, never obeyed.
[ "$(line 2)" = "${E}[91m${E}[40m←•♪☺░█${E}[39m${E}[49mline 2" ] || fail "row 2: $(line 2 | cat -v)"
[ "$(line 3)" = "${E}[5m${E}[97m${E}[41mblink" ] || fail "row 3: $(line 3 | cat -v)"
# The last cell of the screen, with nothing scrolled.
[[ "$(line 25)" == *"${E}[92m${E}[40mZ" ]] || fail "row 25: $(line 25 | cat -v)"
# A hidden cursor that only moved stays where the last drawing left it.
[ "$(cursor_flag)" = 0 ] || fail "cursor while running: $(cursor)"

tm send-keys a
await_end
expect_status 0
expect_quiet
expect_given_back
[ "$(cat "$RUN/log")" = "97 0" ] || fail "key log: $(cat "$RUN/log")"
[ "$(cursor)" = "9 4 1" ] || fail "cursor given back: $(cursor)"
echo ok
