#!/bin/bash
# The show under a low limit of open files (ulimit -n). At each limit it
# either refuses at once with a message of its own and status 1, or runs
# (its picture, or the report of a picture it could not open) and a key
# ends it: never a show that cannot see its keys. The dynamic loader
# itself needs a fourth descriptor. The hint to
# give the picture's path comes only when the picture is missing, and never
# for one that is there.
source "$(dirname "$0")/lib.sh"

# The sanitizers' runtime makes a pipe of its own to check an object's type
# (UBSan's vptr check); with every descriptor taken it reports a fault that
# is not there, at whichever limit the show runs out.
if grep -q -- -fsanitize "$BUILD/compile_commands.json" 2>/dev/null; then
  echo "skipped: the sanitizers' runtime needs descriptors of its own"
  exit 77
fi

HINT="give the picture's path"
limited_case() {
  local name=$1 limit=$2 picture=$3
  local dir="$TMP/$name"
  mkdir -p "$dir"
  [ "$picture" = there ] && cp "$PICTURE" "$dir/VELQUA.SCR"
  printf 'exec 2>err; ulimit -n %s && exec "%s"\n' "$limit" "$VELQUA" >"$dir/limited.sh"
  CASE_COMMAND="bash $dir/limited.sh" CASE_ENV=SDL_AUDIODRIVER=dummy start_case "$name"
}
# A key every half second until the show ends; the key prompt after a
# report drops what came before it.
ends_on_keys() {
  local tries
  for ((tries = 0; tries < 20; tries++)); do
    has_ended "$1" && return 0
    t send-keys -t "$1" q
    sleep 0.5
  done
  has_ended "$1"
}
shows_something() { screen_has "$1" "$MARK_TEXT" || screen_has "$1" "Hit any key"; }
started_or_ended() { has_ended "$1" || shows_something "$1"; }

limits=(4 5 6 7 8 9 10 12 16)
for limit in "${limits[@]}"; do
  limited_case "there-$limit" "$limit" there
  limited_case "missing-$limit" "$limit" missing
done
for limit in "${limits[@]}"; do
  for kind in there missing; do
    name="$kind-$limit"
    CURRENT=$name
    err="$TMP/$name/err"
    wait_for 20 "the show or its refusal" started_or_ended "$name"
    if has_ended "$name"; then
      [ "$(exit_status "$name")" = 1 ] || fail "exit status $(exit_status "$name")"
      grep -q '^velqua: ' "$err" || fail "refused without a message: $(cat "$err")"
      echo "limit $limit, picture $kind: refused: $(head -n1 "$err")"
    else
      ends_on_keys "$name" || fail "no key ended the show"
      echo "limit $limit, picture $kind: ran, a key ended it (status $(exit_status "$name"))"
    fi
    if [ "$kind" = there ] && grep -qF "$HINT" "$err"; then
      fail "the picture is there, but the hint says to give its path: $(cat "$err")"
    fi
    if [ "$kind" = there ] && screen_has "$name" "File not found" &&
       ! grep -qF "is there, but could not be opened" "$err"; then
      fail "\"File not found\" for a picture that is there, unexplained: $(cat "$err")"
    fi
    expect_given_back "$name"
  done
done
# With enough descriptors a missing picture is explained.
grep -qF "$HINT" "$TMP/missing-16/err" || fail "no hint for the missing picture"
echo "few descriptors: refused with a message or ran with keys"
