# Shared by tests/e2e/harden/test_harden_*.sh: the real binary in tmux, each case in
# a folder of its own under one temporary folder, on a tmux server of the
# script's own. Every wait polls for its condition with a time-out.
#   source lib.sh <velqua-binary> <build-dir>
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8

VELQUA=$(realpath "$1")
BUILD=$(realpath "$2")
HARDEN=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOURCE=$(cd "$HARDEN/../../.." && pwd)
PICTURE="$SOURCE/assets/VELQUA.SCR"
MARK_TEXT="any key ends the show"  # row 25 of the bundled picture, never animated
SOCKET="velqua-harden-$$-$RANDOM"
TMP=$(mktemp -d "${TMPDIR:-/tmp}/velqua-harden.XXXXXX")
chmod 755 "$TMP"

t() { tmux -L "$SOCKET" -f /dev/null "$@"; }

cleanup() {
  t kill-server 2>/dev/null || true
  rm -rf "$TMP"
}
trap cleanup EXIT

CURRENT=""
fail() {
  echo "FAIL${CURRENT:+ [$CURRENT]}: $*" >&2
  if [ -n "$CURRENT" ] && t has-session -t "$CURRENT" 2>/dev/null; then
    echo "--- screen:" >&2
    t capture-pane -p -t "$CURRENT" >&2 || true
    echo "--- stty before / after:" >&2
    cat "$TMP/$CURRENT/stty.before" "$TMP/$CURRENT/stty.after" 2>/dev/null >&2 || true
  fi
  exit 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: polls every 20 ms.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "timed out after ${seconds}s waiting for $what"
    sleep 0.02
  done
}

# wait_on DESCRIPTION COMMAND...: polls every 20 ms for a state that comes
# unless the program is at fault, however busy the machine is: no time limit
# of its own (the test's time-out ends a hang), and after 10 s a note of
# what it still waits for, so that a hang's log names it.
wait_on() {
  local what=$1
  shift
  local note=$((SECONDS + 10))
  until "$@"; do
    if [ "$note" != 0 ] && [ $SECONDS -ge $note ]; then
      echo "still waiting for $what${CURRENT:+ [$CURRENT]}" >&2
      note=0
    fi
    sleep 0.02
  done
}

screen_of() { t capture-pane -p -t "$1"; }
screen_has() { screen_of "$1" | grep -qF -- "$2"; }
flag() { t display -p -t "$1" "#{$2}"; }

# The state of the terminal that a program must give back as it found it.
MODES='#{alternate_on} #{cursor_flag} #{insert_flag} #{keypad_cursor_flag} #{keypad_flag} #{mouse_any_flag} #{origin_flag} #{wrap_flag} #{pane_title}'
modes_of() { t display -p -t "$1" "$MODES"; }
# The part of it that stays the same while the show runs (it hides the cursor).
STEADY='#{insert_flag} #{keypad_cursor_flag} #{keypad_flag} #{mouse_any_flag} #{origin_flag} #{wrap_flag} #{pane_title}'
steady_of() { t display -p -t "$1" "$STEADY"; }

# start_case NAME [REDIRECTIONS]: a session of 80 x 25 whose shell waits for
# go, then runs the binary in the case's folder (whatever the case put
# there) with the redirections, recording its pid, exit status and the
# terminal settings before and after. Called after the folder is prepared.
# CASE_COMMAND, when set, is run in place of the binary (words split);
# CASE_ENV, when set, is one more NAME=VALUE of the pane's environment.
start_case() {
  local name=$1 redirect=${2:-} command=${CASE_COMMAND:-$VELQUA}
  local dir="$TMP/$name"
  mkdir -p "$dir"
  cat >"$dir/run.sh" <<RUN
cd "$dir"
while [ ! -e go ]; do sleep 0.01; done
stty -g >stty.before
python3 "$SOURCE/tests/e2e/foreground_job.py" sh -c 'echo \$\$ >pid; exec "\$@"' sh $command $redirect
echo \$? >rc.tmp && mv rc.tmp rc
stty -g >stty.after
printf '\r\nAFTER-MARK'
exec sleep 3600  # keeps the pane alive for the checks; the server's end ends it
RUN
  t new-session -d -s "$name" -x 80 -y 25 -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    -e "VELQUA_CASE=$name" -e "${CASE_ENV:-VELQUA_CASE_ENV=}" "bash --noprofile --norc $dir/run.sh"
  CURRENT=$name
  modes_of "$name" >"$dir/modes.before"
  steady_of "$name" >"$dir/steady.before"
  touch "$dir/go"
}

case_dir() { echo "$TMP/$1"; }
pid_of() { cat "$TMP/$1/pid"; }
has_pid() { [ -s "$TMP/$1/pid" ]; }
has_ended() { [ -e "$TMP/$1/rc" ] && screen_has "$1" AFTER-MARK; }
exit_status() { cat "$TMP/$1/rc"; }

# Waits for the program to end, then checks the terminal given back: the
# same stty settings, the cursor shown, the modes and title as before, and
# text written afterwards in the terminal's default colours.
expect_given_back() {
  local name=$1 dir="$TMP/$1"
  CURRENT=$name
  wait_for 20 "the program to end" has_ended "$name"
  cmp -s "$dir/stty.before" "$dir/stty.after" || fail "stty settings not given back"
  local before after
  before=$(cat "$dir/modes.before")
  after=$(modes_of "$name")
  [ "$before" = "$after" ] || fail "terminal modes: before '$before', after '$after'"
  [ "$(flag "$name" cursor_flag)" = 1 ] || fail "cursor hidden after the end"
  local line
  line=$(t capture-pane -p -e -t "$name" | grep -F AFTER-MARK) || fail "no AFTER-MARK line"
  # tmux writes a change back to the default colours where the line before
  # ended in others; any other attribute would show as its own sequence.
  local esc=$'\e' rest=$line
  while :; do
    case "$rest" in
      "$esc[39m"* | "$esc[49m"*) rest=${rest:5} ;;
      "$esc[0m"*) rest=${rest:4} ;;
      "$esc[m"*) rest=${rest:3} ;;
      *) break ;;
    esac
  done
  case "$rest" in
    AFTER-MARK*) ;;
    *) fail "text after the end is not in default colours: $(printf %q "$line")" ;;
  esac
}

# A screen image file of the whole screen from a text of 2000 characters
# (one byte each) in one attribute: make_picture FILE ATTRIBUTE-BYTE TEXT.
make_picture() {
  local file=$1 attribute=$2 text=$3
  {
    printf '\xfd\x00\xb8\x00\x00\xa0\x0f'
    local i
    for ((i = 0; i < 2000; i++)); do
      printf '%s' "${text:i:1}"
      printf "\\x$attribute"
    done
  } >"$file"
}

# Whether the screen of the case shows the bundled picture as the show holds
# it: every cell as in assets/velqua.txt, except a figure's cell and the cell
# above it, which an animation may have changed to "/", "\", " " or back.
mapfile -t PICTURE_ROWS <"$SOURCE/assets/velqua.txt"
shows_bundled_picture() {
  local shown r c ch orig below
  mapfile -t shown < <(screen_of "$1")
  for ((r = 0; r < 25; r++)); do
    local want="${PICTURE_ROWS[r]}" have="${shown[r]:-}" next="${PICTURE_ROWS[r + 1]:-}"
    [ "$want" = "$have" ] && continue
    for ((c = 0; c < 80; c++)); do
      ch="${have:c:1}" orig="${want:c:1}" below="${next:c:1}"
      if [ "$ch" = "$orig" ] || { [ -z "$ch" ] && [ "$orig" = " " ]; }; then continue; fi
      case "$ch" in "/" | "\\" | " " | "") ;; *) return 1 ;; esac
      if { [ $r -lt 24 ] && { [ "$orig" = "<" ] || [ "$orig" = ">" ]; }; } ||
         { [ $r -lt 23 ] && { [ "$below" = "<" ] || [ "$below" = ">" ]; }; }; then
        continue
      fi
      return 1
    done
  done
}

# Presses the key until the program ends: the key prompt after an error
# report discards what was typed before it waits, so one press can be lost.
# A key pressed again once the show has given the terminal back would reach
# the pane's shell cooked, where C-c, C-\ or C-z is a signal that ends or
# stops it (a busy machine can take longer than a second to end the show):
# presses after the first go only to a terminal still in raw mode.
press_until_ended() {
  local name=$1 key=$2 tries polls tty pressed=0
  tty=$(tty_of "$name")
  for ((tries = 0; tries < 40; tries++)); do
    if ((tries == 0)) || stty -F "$tty" -a 2>/dev/null | grep -q -- '-icanon'; then
      t send-keys -t "$name" "$key"
      pressed=$((pressed + 1))
    fi
    for ((polls = 0; polls < 20; polls++)); do  # a second for each press
      has_ended "$name" && return 0
      sleep 0.05
    done
  done
  fail "the program did not end on $key, pressed $pressed times; terminal:" \
    "$(stty -F "$tty" 2>&1 | tr '\n' ' ')$(threads_of "$(pid_of "$name" 2>/dev/null)")"
}

# What a program that does not end is doing: each thread's name, state and
# the kernel function it waits in.
threads_of() {
  local task name
  [ -n "$1" ] && [ -d "/proc/$1/task" ] || { echo "; no process $1"; return 0; }
  printf '; process %s:' "$1"
  for task in /proc/"$1"/task/*; do
    name=$(cat "$task/comm" 2>/dev/null) || continue  # a thread that ended meanwhile
    printf ' %s %s %s,' "$name" "$(awk '{print $3}' "$task/stat" 2>/dev/null)" \
      "$(cat "$task/wchan" 2>/dev/null)"
  done
}

# --- job control under an interactive shell ---------------------------------

# shell_case NAME [COMMAND]: an interactive bash in a pane of its own that
# runs the show in the case's folder by COMMAND ("bash ./show.sh", its
# foreground job, unless told otherwise). What the shell runs after the
# show is typed once it has ended: a stopped job would not hold back the
# rest of a line.
shell_case() {
  local name=$1 start=${2:-bash ./show.sh} dir="$TMP/$1"
  mkdir -p "$dir" && cp "$PICTURE" "$dir/VELQUA.SCR"
  printf 'echo $$ >pid\nexec "%s"\n' "$VELQUA" >"$dir/show.sh"
  printf 'echo $? >rc\nstty -g >stty.after\nprintf AFTER-MARK\n' >"$dir/after.sh"
  t new-session -d -s "$name" -x 80 -y 25 -c "$dir" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    -e SDL_AUDIODRIVER=dummy -e PS1='$ ' "bash --noprofile --norc -i"
  CURRENT=$name
  modes_of "$name" >"$dir/modes.before"
  t send-keys -t "$name" "stty -g >stty.before" Enter "$start" Enter
}
state_of() { awk '{print $3}' "/proc/$1/stat" 2>/dev/null; }
is_stopped() { [ "$(state_of "$1")" = T ]; }
is_running() { local s; s=$(state_of "$1"); [ -n "$s" ] && [ "$s" != T ]; }
is_gone() { [ -z "$(state_of "$1")" ]; }
tty_of() { t display -p -t "$1" '#{pane_tty}'; }
# The show's raw mode: no signals from keys, reads that return at once (the
# shell's line editor keeps signals and waits for a byte).
is_raw() { stty -F "$1" -a | grep -q -- '-isig' && stty -F "$1" -a | grep -q 'min = 0'; }
is_not_raw() { ! is_raw "$1"; }
