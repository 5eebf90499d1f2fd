# Shared by the test_terminal_*.sh scripts, which are called as
#   bash script <velqua binary> <build dir>
# Each run of the terminal driver gets a tmux server of its own and a folder
# in a temporary directory; a small shell script in the pane records the
# terminal settings (stty -g) before and after the driver, and its status.
set -euo pipefail

BUILD_DIR=$(cd "${2:?usage: script <velqua binary> <build dir>}" && pwd)
DRIVER="$BUILD_DIR/velqua-terminal-driver"
# AS_JOB=1 start_driver ...: the driver as the foreground job of a group of
# its own, which stops from outside act on (tests/e2e/foreground_job.py).
FOREGROUND_JOB="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/foreground_job.py"
[ -x "$DRIVER" ] || { echo "no driver at $DRIVER" >&2; exit 1; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/velqua-terminal.XXXXXX")
SOCKET="velqua-terminal-$$"
RUN=""  # the folder of the current run
RUNS=0

tm() { tmux -L "$SOCKET" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- pane:" >&2
  tm capture-pane -p -e 2>/dev/null | cat -v >&2 || true
  exit 1
}

# wait_for DESCRIPTION COMMAND...: polls for up to 10 s.
wait_for() {
  local what=$1
  shift
  local i
  for i in $(seq 500); do
    if "$@" >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.02
  done
  fail "timed out waiting for $what"
}

# start_driver NAME MODE [COLUMNS ROWS [PREFIX [REDIRECT [ENV...]]]]
# PREFIX goes before the driver's command (a pipe into it), REDIRECT after
# it; ENV are NAME=VALUE settings for the driver.
start_driver() {
  local name=$1 mode=$2 columns=${3:-80} rows=${4:-25} prefix=${5:-} redirect=${6:-}
  shift $(($# < 6 ? $# : 6))
  tm kill-server >/dev/null 2>&1 || true
  # A server of its own for each run: a new session on the socket of a server
  # still going down meets "server exited unexpectedly".
  RUNS=$((RUNS + 1))
  SOCKET="velqua-terminal-$$-$RUNS"
  RUN="$WORK/$name"
  mkdir -p "$RUN"
  cat >"$RUN/run.sh" <<SCRIPT
ulimit -c 0
trap : INT  # as an interactive shell, outlive a Ctrl+C meant for the job
cd "$RUN"
printf 'shell line 1\r\nshell line 2\r\n'
stty -g > before
$prefix ${AS_JOB:+python3 "$FOREGROUND_JOB"} sh -c 'echo \$\$ > pid; exec "\$@"' driver env -u COLORTERM LANG=C.UTF-8 LC_ALL= TERM=xterm $* "$DRIVER" $mode log $redirect 2>stderr
echo \$? > status
stty -g > after
exec sleep 600
SCRIPT
  tm new-session -d -x "$columns" -y "$rows" "sh $RUN/run.sh"
}

pane() { tm capture-pane -p "$@"; }
cursor() { tm display -p '#{cursor_x} #{cursor_y} #{cursor_flag}'; }
cursor_flag() { tm display -p '#{cursor_flag}'; }
driver_pid() { cat "$RUN/pid"; }

is_drawn() { pane | grep -q '^Hello' && [ "$(cursor_flag)" = 0 ]; }
has_ended() { [ -s "$RUN/status" ] && [ -s "$RUN/after" ]; }
status() { cat "$RUN/status"; }

await_drawn() { wait_for "the driver's picture" is_drawn; }
await_end() { wait_for "the driver to end" has_ended; }

# The terminal is as the driver found it, with the cursor shown and the
# picture left on the screen.
expect_given_back() {
  cmp -s "$RUN/before" "$RUN/after" ||
    fail "terminal settings changed: $(cat "$RUN/before") -> $(cat "$RUN/after")"
  [ "$(cursor_flag)" = 1 ] || fail "cursor not shown again"
  pane | grep -q '^Hello' || fail "the picture is gone"
}

expect_status() {
  [ "$(status)" = "$1" ] || fail "exit status $(status), expected $1"
}

# Diagnostics (a sanitizer's report, the terminate message) go to a file of
# their own; a run that ends well writes none.
expect_quiet() {
  [ ! -s "$RUN/stderr" ] || fail "diagnostics: $(cat "$RUN/stderr")"
}
