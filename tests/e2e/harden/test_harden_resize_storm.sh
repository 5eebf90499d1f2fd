# Many resizes while figures animate: the show survives, and once the window
# is 80 x 25 again the screen shows what the show's cells hold.
source "$(dirname "$0")/lib.sh"

mkdir -p "$TMP/storm" && cp "$PICTURE" "$TMP/storm/VELQUA.SCR"
start_case storm
wait_for 10 "the picture" shows_bundled_picture storm
sizes=(80x25 20x5 132x50 79x24 1x1 81x26 40x12 200x60 80x24 10x30)
# The tune ends the show after about 24 s: on a loaded machine the storm is
# cut short at 8 s so that the show is still running when it is over.
storm_start=$SECONDS
for i in $(seq 1 300); do
  size=${sizes[i % ${#sizes[@]}]}
  t resize-window -t storm -x "${size%x*}" -y "${size#*x}"
  (( SECONDS - storm_start < 8 )) || break
done
t resize-window -t storm -x 80 -y 25
kill -0 "$(pid_of storm)" 2>/dev/null || fail "the show died in the storm"
wait_for 10 "the picture redrawn after the storm" shows_bundled_picture storm
press_until_ended storm q
expect_given_back storm
[ "$(exit_status storm)" = 0 ] || fail "exit status $(exit_status storm)"
echo "resize storm: survived, picture redrawn"
