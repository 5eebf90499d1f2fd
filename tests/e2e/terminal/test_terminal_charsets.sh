# Outside a UTF-8 locale the PC characters are drawn as ASCII look-alikes;
# with COLORTERM=truecolor the colours are the exact VGA palette.
source "$(dirname "$0")/lib.sh"

E=$'\e'
start_driver ascii end 80 25 "" "" LANG=C
await_drawn
[ "$(pane | sed -n 2p)" = "<.do.#line 2" ] || fail "ASCII row 2: $(pane | sed -n 2p | cat -v)"
pane | LC_ALL=C grep -q "$(printf '[\200-\377]')" && fail "a byte above ASCII reached the terminal"
tm send-keys a
await_end
expect_status 0
expect_quiet

start_driver truecolour end 80 25 "" "" COLORTERM=truecolor
await_drawn
row1=$(tm capture-pane -p -e | sed -n 1p)
[[ "$row1" == "${E}[38;2;255;255;85m${E}[48;2;0;0;170mHello"* ]] || fail "truecolour row 1: $(cat -v <<<"$row1")"
row3=$(tm capture-pane -p -e | sed -n 3p)
[ "$row3" = "${E}[5m${E}[38;2;255;255;255m${E}[48;2;170;0;0mblink" ] || fail "truecolour row 3: $(cat -v <<<"$row3")"
tm send-keys a
await_end
expect_status 0
expect_quiet
echo ok
