# Sourced by the velqua-kit scripts, called as: SCRIPT <velqua binary> <build dir>.
# Gives $kit (an absolute path, so that the scripts may cd), a scratch
# folder $work removed at the end (its locked folders too), and fail.
kit="$(cd "$2" && pwd)/velqua-kit"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Whether process $1 holds a file open in folder $2: its output under way,
# named or not (an unnamed one shows as "FOLDER/#INODE (deleted)").
writing() { ls -l "/proc/$1/fd" 2>>"$work/writing.err" | grep -q -F -e " -> $2/"; }
# await_writing PID FOLDER: waits up to a minute for process $1 to hold a
# file open in folder $2. A wait that runs out, or a process that ended
# first, fails: the signal meant for a write in progress is not sent then.
await_writing() {
  local _ state
  for _ in $(seq 600); do
    writing "$1" "$2" && return 0
    state="$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)"
    [ -n "$state" ] && [ "$state" != Z ] || return 1
    sleep 0.1
  done
  return 1
}
# signal_writer SIGNAL PID FOLDER: the signal, once the write is under way;
# otherwise a failure, and the writer (our own child) killed and reaped.
signal_writer() {
  if await_writing "$2" "$3"; then
    kill -s "$1" "$2"
    return 0
  fi
  fail "SIG$1: process $2 never wrote in $3"
  kill -KILL "$2" 2>/dev/null
  wait "$2" 2>/dev/null
  return 1
}
