# Keys as tmux sends them, decoded into the PC keys the machine reports
# (character code and scan code), one key at a time.
source "$(dirname "$0")/lib.sh"

# tmux key name, then the PC key.
cases=(
  "a|97 30"
  "Z|90 44"
  "Enter|13 28"
  "Tab|9 15"
  "BTab|0 15"
  "BSpace|8 14"
  "Escape|27 1"
  "C-c|3 46"
  "C-z|26 44"
  "C-\\|28 43"
  "C-s|19 31"
  "C-q|17 16"
  "C-@|0 3"
  "F1|0 59"
  "F4|0 62"
  "F5|0 63"
  "F10|0 68"
  "F11|0 133"
  "F12|0 134"
  "S-F1|0 84"
  "C-F5|0 98"
  "M-F2|0 105"
  "S-F12|0 136"
  "Up|0 72"
  "Down|0 80"
  "Left|0 75"
  "Right|0 77"
  "Home|0 71"
  "End|0 79"
  "IC|0 82"
  "DC|0 83"
  "PPage|0 73"
  "NPage|0 81"
  "C-Left|0 115"
  "C-Right|0 116"
  "C-Home|0 119"
  "C-End|0 117"
  "C-Up|0 141"
  "M-Up|0 152"
  "M-a|0 30"
  "M-z|0 44"
  "M-1|0 120"
  "M-0|0 129"
  "M-Enter|0 28"
  "é|130 0"
  "░|176 0"
  "€|"
)

start_driver keys keys
await_drawn
count=0
log_has() { [ "$(wc -l <"$RUN/log" 2>/dev/null || echo 0)" -ge "$1" ]; }
for row in "${cases[@]}"; do
  key=${row%%|*}
  expected=${row#*|}
  if [ -z "$expected" ]; then
    # A character the PC set lacks gives no key: a marker key must come next.
    tm send-keys -l "$key"
    tm send-keys Space
    expected="32 57"
  elif [ "${#key}" = 1 ] || [[ "$key" == [^A-Za-z]* ]]; then
    tm send-keys -l "$key"
  else
    tm send-keys "$key"
  fi
  count=$((count + 1))
  wait_for "the key $key" log_has "$count"
  got=$(sed -n "${count}p" "$RUN/log")
  [ "$got" = "$expected" ] || fail "$key gave '$got', expected '$expected'"
done
tm send-keys q
await_end
expect_status 0
expect_quiet
expect_given_back
echo ok
