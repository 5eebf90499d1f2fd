# Pictures that are not what they should be: each gives its report (or
# loads as far as it goes), nothing hangs, and the terminal is given back.
source "$(dirname "$0")/lib.sh"

# header SEGMENT OFFSET LENGTH: the 7 bytes of a screen image file's header.
header() {
  printf "$(printf '\\xfd\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x' \
    $(($1 & 255)) $(($1 >> 8)) $(($2 & 255)) $(($2 >> 8)) $(($3 & 255)) $(($3 >> 8)))"
}
# cells TEXT COUNT: COUNT cells of the text's characters in white on blue.
cells() {
  local i
  for ((i = 0; i < $2; i++)); do printf '%s\x1f' "${1:i % ${#1}:1}"; done
}
folder() { mkdir -p "$TMP/$1" && echo "$TMP/$1/VELQUA.SCR"; }

: >"$(folder empty)"
printf '\xfd\x00\xb8' >"$(folder three_bytes)"
header 0xb800 0 4000 >"$(folder header_only)"
{ header 0xb800 0 4000; cells CUT 1000; } >"$(folder cut_short)"
mkdir -p "$(folder directory)"
mkfifo "$(folder fifo)"
{ header 0xb800 0 4000; cells "$MARK_TEXT " 2000; head -c 4000000 /dev/urandom; } >"$(folder junk_after)"
# The last row only, then 3840 bytes past the end of the screen.
{ header 0xb800 0x0f00 4000; cells "LASTROW " 2000; } >"$(folder off_the_end)"
# All of it in memory the display does not show.
{ header 0xb000 0 4000; cells "UNSEEN " 2000; } >"$(folder off_the_screen)"
cp "$PICTURE" "$(folder no_permission)"
chmod 000 "$TMP/no_permission/VELQUA.SCR"

for name in empty three_bytes header_only cut_short directory fifo junk_after off_the_end off_the_screen; do
  start_case "$name"
done

# A user that lacks the permission: as root, chmod 000 does not deny it, so
# the case runs as an unprivileged user (setpriv, util-linux).
as_nobody=""
if [ "$(id -u)" = 0 ]; then
  mkdir -p "$TMP/bin" && cp "$VELQUA" "$TMP/bin/velqua" && chmod 755 "$TMP/bin" "$TMP/bin/velqua"
  chmod 777 "$TMP/no_permission"
  nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
  if $nobody test -x "$TMP/bin/velqua" && ! $nobody test -r "$TMP/no_permission/VELQUA.SCR"; then
    as_nobody="$nobody $TMP/bin/velqua"
  fi
else
  as_nobody="$VELQUA"  # this user lacks it already
fi
[ -z "$as_nobody" ] || CASE_COMMAND="$as_nobody" start_case no_permission

# expect_report NAME TEXT STATUS: the report, the prompt, a key, the end.
expect_report() {
  CURRENT=$1
  wait_for 10 "the key prompt" screen_has "$1" "Hit any key to return to system"
  screen_has "$1" "$2 in module VELQUA   at address " || fail "no report '$2'"
  press_until_ended "$1" Enter
  expect_given_back "$1"
  [ "$(exit_status "$1")" = "$3" ] || fail "exit status $(exit_status "$1"), not $3"
}

expect_report empty "Bad file mode" 54
expect_report three_bytes "Bad file mode" 54
expect_report header_only "Bad file mode" 54
expect_report cut_short "Bad file mode" 54
CURRENT=cut_short
[ "$(screen_of cut_short | grep -c CUTCUTCUT)" -ge 6 ] || fail "the data read did not stay on the screen"
# Linux opens a directory and refuses the read: the report of a refused read.
expect_report directory "Bad file mode" 54
# Nobody writes into the FIFO: no header, and no wait for a writer.
expect_report fifo "Bad file mode" 54
[ -z "$as_nobody" ] || expect_report no_permission "Path/File access error" 75

# Pictures that load: the show runs on them until a key.
expect_show() {
  CURRENT=$1
  wait_for 10 "the picture" screen_has "$1" "$2"
  press_until_ended "$1" q
  expect_given_back "$1"
  [ "$(exit_status "$1")" = 0 ] || fail "exit status $(exit_status "$1")"
}
expect_show junk_after "$MARK_TEXT $MARK_TEXT"
expect_show off_the_end "LASTROW LASTROW"
CURRENT=off_the_screen
# Nothing lands on the screen; the show runs on the blank screen it found.
wait_for 10 "the show to run" has_pid off_the_screen
sleep 0.3
! screen_has off_the_screen UNSEEN || fail "bytes off the screen were shown"
press_until_ended off_the_screen q
expect_given_back off_the_screen
[ "$(exit_status off_the_screen)" = 0 ] || fail "exit status $(exit_status off_the_screen)"
echo "bad pictures: all reported or loaded, terminal given back"
if [ -z "$as_nobody" ]; then
  echo "skipped: no_permission: no user here lacks the permission to read a picture"
  exit 77
fi
