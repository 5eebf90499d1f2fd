#!/bin/bash
# The terminal's modes changed under the show (`stty sane` from another
# shell sends no signal) while figures dance: on a picture full of figures
# every probe starts a dance, so the show hardly ever looks at its keys.
# Raw mode still comes back, and a key with no Enter ends the show. Three shows at once, as three
# tries; the time each took to be raw again is printed, not judged.
source "$(dirname "$0")/lib.sh"

# Figures in rows 2 to 24 (one in row 1 would end the show with an error),
# blank rows above and below.
row_of_figures=""
for ((i = 0; i < 40; i++)); do row_of_figures+="<>"; done
blank=$(printf '%80s' "")
text="$blank"
for ((r = 2; r <= 24; r++)); do text+="$row_of_figures"; done
text+="$blank"

dancing() { screen_of "$1" | grep -qF -- '/'; }
now_ms() { date +%s%3N; }

tries=(try1 try2 try3)
for name in "${tries[@]}"; do
  mkdir -p "$TMP/$name"
  make_picture "$TMP/$name/VELQUA.SCR" 07 "$text"
  CASE_ENV=SDL_AUDIODRIVER=dummy start_case "$name"
done
for name in "${tries[@]}"; do
  CURRENT=$name
  tty=$(tty_of "$name")
  wait_for 10 "a dance" dancing "$name"
  wait_for 10 "raw mode" is_raw "$tty"
  # stty reads the modes back after setting them, and fails when the show
  # has taken raw mode back in between: the check is the test's own, below.
  stty -F "$tty" sane || true
  start=$(now_ms)
  wait_for 15 "raw mode taken back during the dances" is_raw "$tty"
  echo "$name: raw again after $(($(now_ms) - start)) ms"
done
for name in "${tries[@]}"; do
  CURRENT=$name
  t send-keys -t "$name" q
  wait_for 10 "the show to end on a key" has_ended "$name"
  expect_given_back "$name"
  [ "$(exit_status "$name")" = 0 ] || fail "exit status $(exit_status "$name")"
done
echo "modes changed under dances: taken back"
