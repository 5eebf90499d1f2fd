# Randomized ways out: many runs of the show, each ended in a way drawn at
# random from the table below, at a random moment, each checked for the
# terminal given back (stty -g as before, cursor shown, modes and title as
# before, default colours) and for its exit status. Half the runs carry a
# NO87 value that would set the title and switch to the alternate screen
# if it reached the terminal raw. The seed is printed; the same seed draws
# the same ways and moments again.
#
#   WAYS_OUT_SEED     the seed (default: drawn)
#   WAYS_OUT_RUNS     how many runs at most (default 40; 0: no limit)
#   WAYS_OUT_SECONDS  no run starts after this many seconds (default 45)
source "$(dirname "$0")/lib.sh"
set +e  # a run's failure is counted, not the script's end

SEED=${WAYS_OUT_SEED:-$(( $(date +%s%N) % 32768 ))}
RUNS=${WAYS_OUT_RUNS:-40}
BUDGET=${WAYS_OUT_SECONDS:-45}
PARALLEL=6
RANDOM=$SEED
echo "ways out: seed $SEED (WAYS_OUT_SEED=$SEED repeats this draw)"

# way        what ends the show, and the status it ends with
WAYS=(
  key            # a key of a family drawn from KEYS, status 0
  signal         # an ending signal (SIGNALS) at a random moment, death by it
  fault_signal   # a fault's signal (FAULTS) from outside: given back, a failure
  harmless       # PIPE, WINCH or CONT while it runs, then a key
  stop_continue  # SIGSTOP, the shell's modes set, SIGCONT, then a key
  job_stop       # TSTP, TTIN or TTOU, given back while stopped, CONT, a key
  resize         # a few window sizes, back to 80 x 25, then a key
  closed_pane    # the pane killed: the show must end (no terminal to check)
  tune_end       # nobody presses a key: about 24 s
  error_report   # no picture: report 53, the prompt, a key
  input_end      # standard input at its end: status 0 at once
  stty_sane      # `stty sane` from outside, no signal, then a key
)
# tmux key names, one of each family: letters, digits, Enter, Esc, space,
# function and cursor keys, Ctrl and Alt, a PC character typed as UTF-8.
KEYS=(q 7 Enter Escape Space F5 Up Home NPage BTab C-c C-z 'C-\' M-x é)
SIGNALS=(TERM HUP INT QUIT ALRM USR1 USR2 XCPU XFSZ VTALRM)
FAULTS=(SEGV BUS FPE ILL ABRT SYS TRAP)
HARMLESS=(PIPE WINCH CONT)
STOPS=(TSTP TTIN TTOU)
NO87_INJECTION=$'\e]0;INJECTED\a\e[?1049h'

# The tune's end takes some 25 s of a slot: drawn a quarter as often.
declare -A WEIGHT=([tune_end]=1)
active=() drawn=()
for way in "${WAYS[@]}"; do
  active+=("$way")
  for ((i = 0; i < ${WEIGHT[$way]:-4}; i++)); do drawn+=("$way"); done
done

# Draws stay in this shell: bash seeds every subshell anew, so a draw made
# in $(...) would not follow the seed.
pick() { local -n list=$1; REPLY=${list[RANDOM % ${#list[@]}]}; }
# A random pause of up to the given milliseconds.
pause() {
  local ms=$((RANDOM % $1))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
}
state_of() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null; }
is_stopped() { [ "$(state_of "$1")" = T ]; }
is_gone() { [ -z "$(state_of "$1")" ]; }
is_cooked() { [ "$(stty -F "$2" -g)" = "$(cat "$TMP/$1/stty.before")" ]; }
# The show's raw mode: no line editing, reads that return at once.
is_raw() { stty -F "$1" -a | grep -q -- '-icanon' && stty -F "$1" -a | grep -q 'min = 0'; }
shows_picture() { screen_has "$1" "$MARK_TEXT"; }
expect_status() {
  [ "$(exit_status "$1")" = "$2" ] || fail "status $(exit_status "$1"), not $2"
}
dies_by() { expect_status "$1" $((128 + $(kill -l "$2"))); }

# send_drawn LIST NAME WHAT CHECK MS: draws a signal of LIST and notes it,
# waits for CHECK, pauses up to MS and sends the signal; REPLY keeps it.
send_drawn() {
  pick "$1"; local signal=$REPLY
  echo "SIG$signal" >"$TMP/$2/detail"
  wait_for 10 "$3" "$4" "$2"
  pause "$5"
  kill -s "$signal" "$(pid_of "$2")"
  REPLY=$signal
}

# Each drive_WAY NAME ends the show in its pane and checks what it left.
drive_key() {
  pick KEYS; local key=$REPLY
  echo "key $key" >"$TMP/$1/detail"
  wait_for 10 "the picture" shows_picture "$1"
  pause 2000
  press_until_ended "$1" "$key"
  expect_given_back "$1"
  expect_status "$1" 0
}
drive_signal() {
  # From the start-up on: before, during or after the picture.
  send_drawn SIGNALS "$1" "the pid" has_pid 2500; local signal=$REPLY
  expect_given_back "$1"
  dies_by "$1" "$signal"
}
drive_fault_signal() {
  send_drawn FAULTS "$1" "the pid" has_pid 2500
  expect_given_back "$1"
  # Death by the signal, or a sanitizer's report of it and its own status.
  [ "$(exit_status "$1")" != 0 ] || fail "a fault's signal ended with status 0"
}
drive_harmless() {
  # Once the picture stands: before the show handles it, PIPE would end it.
  send_drawn HARMLESS "$1" "the picture" shows_picture 2000
  press_until_ended "$1" q
  expect_given_back "$1"
  expect_status "$1" 0
}
drive_stop_continue() {
  wait_for 10 "the picture" shows_picture "$1"
  pause 1500
  local pid tty; pid=$(pid_of "$1") tty=$(tty_of "$1")
  kill -s STOP "$pid"
  wait_for 10 "the stop" is_stopped "$pid"
  stty -F "$tty" sane  # what a shell does when its job stops
  kill -s CONT "$pid"
  wait_for 10 "raw mode again" is_raw "$tty"
  press_until_ended "$1" q
  expect_given_back "$1"
  expect_status "$1" 0
}
drive_job_stop() {
  send_drawn STOPS "$1" "the picture" shows_picture 1500
  local pid tty; pid=$(pid_of "$1") tty=$(tty_of "$1")
  wait_for 10 "the stop" is_stopped "$pid"
  wait_for 10 "the terminal given back while stopped" is_cooked "$1" "$tty"
  [ "$(flag "$1" cursor_flag)" = 1 ] || fail "no cursor while stopped"
  kill -s CONT "$pid"
  wait_for 10 "raw mode again" is_raw "$tty"
  press_until_ended "$1" q
  expect_given_back "$1"
  expect_status "$1" 0
}
drive_resize() {
  wait_for 10 "the picture" shows_picture "$1"
  local i sizes=$((3 + RANDOM % 4))
  for ((i = 0; i < sizes; i++)); do
    t resize-window -t "$1" -x $((20 + RANDOM % 120)) -y $((5 + RANDOM % 40))
    pause 400
  done
  t resize-window -t "$1" -x 80 -y 25
  wait_for 10 "the picture redrawn" shows_picture "$1"
  press_until_ended "$1" q
  expect_given_back "$1"
  expect_status "$1" 0
}
drive_closed_pane() {
  wait_for 10 "the pid" has_pid "$1"
  pause 2500
  local pid; pid=$(pid_of "$1")
  t kill-session -t "$1"
  CURRENT=""
  wait_for 10 "the show to end with its pane" is_gone "$pid"
}
drive_tune_end() {
  wait_for 60 "the end of the tune" has_ended "$1"
  expect_given_back "$1"
  expect_status "$1" 0
  screen_has "$1" "$MARK_TEXT" || fail "the picture did not stay after the tune"
}
drive_error_report() {
  wait_for 10 "the key prompt" screen_has "$1" "Hit any key to return to system"
  press_until_ended "$1" Enter
  expect_given_back "$1"
  expect_status "$1" 53
}
drive_input_end() {
  expect_given_back "$1"
  expect_status "$1" 0
}
drive_stty_sane() {
  wait_for 10 "the picture" shows_picture "$1"
  pause 1500
  # stty reads the modes back after setting them, and fails when the show
  # has taken raw mode back in between: the check is the test's own, below.
  stty -F "$(tty_of "$1")" sane || true
  press_until_ended "$1" q
  expect_given_back "$1"
  expect_status "$1" 0
}

# start_run NUMBER WAY: the case's folder and pane, then its driver in the
# background; the driver's status is the run's result.
start_run() {
  local name="run$1_$2" redirect=""
  mkdir -p "$TMP/$name"
  [ "$2" = error_report ] || cp "$PICTURE" "$TMP/$name/VELQUA.SCR"
  [ "$2" = input_end ] && redirect="</dev/null"
  local env=""
  ((RANDOM % 2)) && env="NO87=$NO87_INJECTION"
  # tmux starts panes with TTIN and TTOU ignored, which the show keeps so;
  # a job shell would give them their default, as here.
  CASE_ENV=$env CASE_COMMAND="env --default-signal=TTIN,TTOU $VELQUA" \
    start_case "$name" "$redirect" >/dev/null
  (
    set -e
    RANDOM=$((SEED * 1000 + $1))  # this run's own draws, from the seed
    CURRENT=$name
    "drive_$2" "$name"
    t kill-session -t "$name" 2>/dev/null || true
  ) >"$TMP/$name/log" 2>&1 &
  drivers[$!]="$name $2"
}

declare -A drivers=()
results="$TMP/results"
: >"$results"
# Collects one finished driver: its way, and whether it gave all back.
collect() {
  local pid status
  wait -n -p pid
  status=$?
  local entry=${drivers[$pid]}
  unset "drivers[$pid]"
  local name=${entry% *} way=${entry#* }
  if [ "$status" = 0 ]; then
    echo "$way ok" >>"$results"
    rm -rf "${TMP:?}/$name"  # a soak of hours keeps only its failures
  else
    echo "$way failed" >>"$results"
    echo "FAIL run $name ($(cat "$TMP/$name/detail" 2>/dev/null || echo -)," \
      "seed $SEED):" >&2
    cat "$TMP/$name/log" >&2
  fi
}

# The first runs take every way once, in a random order; the rest are drawn.
order=("${active[@]}")
for ((i = ${#order[@]} - 1; i > 0; i--)); do
  j=$((RANDOM % (i + 1)))
  swap=${order[i]} && order[i]=${order[j]} && order[j]=$swap
done
started=0
while { [ "$RUNS" = 0 ] || [ "$started" -lt "$RUNS" ]; } && [ "$SECONDS" -lt "$BUDGET" ]; do
  while [ "${#drivers[@]}" -ge "$PARALLEL" ]; do collect; done
  way=${order[started]:-}
  [ -n "$way" ] || { pick drawn; way=$REPLY; }
  start_run "$started" "$way"
  started=$((started + 1))
done
while [ "${#drivers[@]}" -gt 0 ]; do collect; done

echo "ways out: $started runs, seed $SEED"
failed=0
for way in "${active[@]}"; do
  total=$(grep -c "^$way " "$results")
  good=$(grep -c "^$way ok" "$results")
  printf '  %-14s %3d of %3d given back\n' "$way" "$good" "$total"
  [ "$good" = "$total" ] || failed=1
done
[ "$started" -gt 0 ] || failed=1
[ "$failed" = 0 ] || { echo "FAIL: not every run gave the terminal back (seed $SEED)"; exit 1; }
echo "ways out: all given back"
