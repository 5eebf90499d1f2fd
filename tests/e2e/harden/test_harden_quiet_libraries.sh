# No byte reaches the terminal from a library: without a sound device, with
# SDL_AUDIODRIVER naming a driver that does not exist, and with the dummy
# driver, the terminal shows the show and nothing else, before and after.
source "$(dirname "$0")/lib.sh"

drivers=(none nonexistent dummy)
for driver in "${drivers[@]}"; do
  mkdir -p "$TMP/$driver" && cp "$PICTURE" "$TMP/$driver/VELQUA.SCR"
  case $driver in
    none) CASE_COMMAND="env -u SDL_AUDIODRIVER $VELQUA" start_case "$driver" ;;
    nonexistent) CASE_COMMAND="env SDL_AUDIODRIVER=no_such_driver $VELQUA" start_case "$driver" ;;
    dummy) CASE_COMMAND="env SDL_AUDIODRIVER=dummy $VELQUA" start_case "$driver" ;;
  esac
done

# The sound library is loaded once the picture stands; whatever it would
# print comes while it opens the device, within moments of that.
sdl_loaded() { grep -q libSDL2 "/proc/$(pid_of "$1")/maps" 2>/dev/null; }
for driver in "${drivers[@]}"; do
  CURRENT=$driver
  wait_for 10 "the picture" shows_bundled_picture "$driver"
  wait_for 10 "the sound library loaded" sdl_loaded "$driver"
done
sleep 1
for driver in "${drivers[@]}"; do
  CURRENT=$driver
  shows_bundled_picture "$driver" || fail "something besides the show reached the terminal"
  press_until_ended "$driver" q
  expect_given_back "$driver"
  # After the key the show clears the screen: only the shell's mark is left
  # (and the echo of any key pressed again while the show was ending, on a
  # line of its own or beside the mark).
  [ "$(screen_of "$driver" | grep -v '^ *q* *$' | sed 's/^q*//; s/q*$//')" = AFTER-MARK ] ||
    fail "stray text on the terminal after the end"
done
echo "quiet libraries: only the show on the terminal"
