# Shared by the show's end-to-end scenarios: the real binary in a tmux pane
# of 80 x 25 cells, a tiny fixture picture in a temporary folder, and a
# reference pane that draws the same cells with plain SGR sequences, so that
# what tmux shows of the two can be compared cell for cell.
# Sourced as: . show_lib.sh NAME <velqua binary> <build dir>
set -u
name="$1"
bin="$2"
build="$3"
failures=0

command -v tmux >/dev/null || { echo "FAIL: tmux is missing"; exit 1; }

work="$(mktemp -d)"
socket="velqua-show-$name-$$"
tmux_() { tmux -L "$socket" -u -f /dev/null "$@"; }
trap 'tmux_ kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  [ "$failures" = 0 ] && echo "passed: $name" && exit 0
  exit 1
}

# --- fixture pictures ----------------------------------------------------

declare -A cellText cellAttr
# cell ROW COLUMN ATTR-HEX TEXT: the text's characters from that cell on.
cell() {
  local index=$(( ($1 - 1) * 80 + $2 - 1 )) i
  for ((i = 0; i < ${#4}; i++)); do
    cellText[$((index + i))]="${4:i:1}"
    cellAttr[$((index + i))]="$3"
  done
}

hexByte() { printf '\\x%02x' "$1"; }
word() { hexByte $(($1 & 255)); hexByte $(($1 >> 8)); }

# The range of cells from the first to the last one set; the rest blank.
range() {
  local keys
  keys=$(printf '%s\n' "${!cellText[@]}" | sort -n)
  first=$(head -n1 <<<"$keys")
  last=$(tail -n1 <<<"$keys")
}

# picture FILE: a screen image file of the cells set, from B800h on.
picture() {
  local i data="" format
  range
  for ((i = first; i <= last; i++)); do
    data+="${cellText[$i]:- }$(hexByte "0x${cellAttr[$i]:-07}")"
  done
  format="\\xfd$(word 0xB800)$(word $((first * 2)))$(word $(((last - first + 1) * 2)))"
  printf "$format" >"$1"
  printf "${data//%/%%}" >>"$1"
}

# The SGR of a PC attribute as the show's terminal draws it.
sgr() {
  local a=$((16#$1)) ansi=(0 4 2 6 1 5 3 7)
  local fg=$((a & 15)) bg=$(((a >> 4) & 7)) blink=25
  ((a & 128)) && blink=5
  printf '\033[%d;%d;%dm' $(( (fg >= 8 ? 90 : 30) + ansi[fg & 7] )) $((40 + ansi[bg])) "$blink"
}

# reference FILE: the same cells drawn on a blank screen. Every cell the
# picture holds is drawn, blanks included, as display memory shows them.
reference() {
  local i out=$'\033[2J'
  range
  for ((i = first; i <= last; i++)); do
    out+=$(printf '\033[%d;%dH' $((i / 80 + 1)) $((i % 80 + 1)))
    out+="$(sgr "${cellAttr[$i]:-07}")${cellText[$i]:- }"
  done
  printf '%s\033[0m' "$out" >"$1"
}

# --- panes -----------------------------------------------------------------

# What a pane runs after its command: the terminal state recorded, then the
# exit status, so that a status seen means both are there.
after_command() {
  echo "status=\$?; stty -g >$1.stty-after; echo \$status >$1.exit.tmp; mv $1.exit.tmp $1.exit; sleep 600"
}

# The show's command in a pane: in the 16 colours that the reference pane
# draws with (tmux's TERM names 256), then the exit status and the terminal
# state recorded.
show_command() {
  local session="$1" rest="$2"
  echo "stty -g >$session.stty-before; env -u COLORTERM LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy \
     VELQUA_COLOURS=16 '$bin' $rest; $(after_command "$session")"
}

# run SESSION [REDIRECTION]: the show in its own pane, in the work folder,
# with the terminal state recorded before and after and the exit status.
run() {
  local session="$1" redirect="${2:-}"
  rm -f "$work/$session".*
  tmux_ new-session -d -s "$session" -x 80 -y 25 -c "$work" "$(show_command "$session" "$redirect")"
}

# run_logged SESSION ROWS [ARGUMENTS]: as run, in a window of ROWS rows,
# with every byte the pane receives kept in SESSION.raw; the show starts
# only once the log is open.
run_logged() {
  local session="$1" rows="$2" arguments="${3:-}"
  rm -f "$work/$session".*
  tmux_ new-session -d -s "$session" -x 80 -y "$rows" -c "$work" \
    "until [ -e $session.go ]; do sleep 0.05; done; $(show_command "$session" "$arguments")"
  tmux_ pipe-pane -t "$session" "cat >>'$work/$session.raw'"
  touch "$work/$session.go"
}

# show_reference SESSION FILE: a pane that draws the file and waits.
show_reference() {
  tmux_ new-session -d -s "$1" -x 80 -y 25 "cat '$2'; sleep 600"
}

capture() { tmux_ capture-pane -p -e -t "$1"; }
plain() { tmux_ capture-pane -p -t "$1"; }
cursor() { tmux_ display -p -t "$1" '#{cursor_x},#{cursor_y},#{cursor_flag}'; }

# until SECONDS COMMAND...: retries the command until it succeeds.
until_() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# press_until_ended SESSION KEY: the key, again every 0.3 s until the show
# ends; the key prompt drops the keys that come just after it shows.
press_until_ended() {
  local deadline=$((SECONDS + 10))
  until ended "$1"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    tmux_ send-keys -t "$1" "$2"
    sleep 0.3
  done
}

same_screen() { [ "$(capture "$1")" = "$(capture "$2")" ]; }
ended() { [ -s "$work/$1.exit" ]; }

# expect_end SESSION STATUS: the show ended with the status and gave the
# terminal back as it found it.
expect_end() {
  until_ 10 ended "$1" || { fail "$1: the show did not end"; return; }
  [ "$(cat "$work/$1.exit")" = "$2" ] || fail "$1: exit status $(cat "$work/$1.exit"), not $2"
  cmp -s "$work/$1.stty-before" "$work/$1.stty-after" ||
    fail "$1: stty -g differs afterwards: $(cat "$work/$1.stty-before") -> $(cat "$work/$1.stty-after")"
}
