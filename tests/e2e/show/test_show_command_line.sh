#!/bin/bash
# The command line: --help and --version answer without the terminal, an
# unknown option is a usage error (status 2), PICTURE is shown in place of
# VELQUA.SCR, and a missing picture is explained on standard error after
# the report.
. "$(dirname "$0")/show_lib.sh" command_line "$1" "$2"

# answer STATUS ARGUMENTS...: runs the show without a terminal (setsid: no
# controlling terminal to take) and checks its status.
answer() {
  local status="$1"; shift
  setsid "$bin" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" = "$status" ] || fail "velqua $*: status $got, not $status"
}

answer 0 --help
grep -q '^Usage: velqua \[PICTURE\]' "$work/out" || fail "--help: no usage"
for word in VELQUA_COLOURS COLORTERM TERM SDL_AUDIODRIVER NO87 'Exit status' 'any key'; do
  grep -q "$word" "$work/out" || fail "--help does not name $word"
done
[ -s "$work/err" ] && fail "--help wrote to standard error: $(cat "$work/err")"

answer 0 --version
grep -Eq '^velqua [0-9]+\.[0-9]+' "$work/out" || fail "--version: $(cat "$work/out")"

for arguments in "--colours" "-x" "a.scr b.scr"; do
  # shellcheck disable=SC2086
  answer 2 $arguments
  [ -s "$work/out" ] && fail "velqua $arguments wrote to standard output"
  grep -q '^velqua: ' "$work/err" || fail "velqua $arguments: no message: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" -le 3 ] || fail "velqua $arguments: a long message"
done

# A picture named on the command line, in a folder without VELQUA.SCR.
cell 12 30 1E "a picture by its path"
mkdir -p "$work/pictures"
picture "$work/pictures/logo.scr"
shows() { plain "$1" | grep -q "a picture by its path"; }
run given "pictures/logo.scr"
until_ 10 shows given || fail "velqua PICTURE: the picture is not shown:"$'\n'"$(plain given)"
press_until_ended given x || fail "velqua PICTURE: a key did not end the show"
expect_end given 0

# Missing pictures: the report stays as it is, then standard error says
# what was looked for where.
prompted() { plain "$1" | grep -q "^Hit any key to return to system"; }
missing() {
  local session="$1" arguments="$2" expected="$3"
  run "$session" "$arguments 2>$session.err"
  until_ 10 prompted "$session" || fail "$session: no key prompt:"$'\n'"$(plain "$session")"
  plain "$session" | grep -q "^File not found in module VELQUA" || fail "$session: no report"
  press_until_ended "$session" Enter
  expect_end "$session" 53
  grep -qF "$expected" "$work/$session.err" ||
    fail "$session: standard error does not say '$expected':"$'\n'"$(cat "$work/$session.err")"
  grep -q "velqua PICTURE" "$work/$session.err" || fail "$session: velqua PICTURE not named"
}
missing default "" "VELQUA.SCR was looked for in $work"
missing given_missing "$work/none.scr" "$work/none.scr was looked for"
finish
