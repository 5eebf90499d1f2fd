# A picture that holds every byte value, 0 to 255, as a character and as an
# attribute: the terminal shows each character's glyph of the PC character
# set, and no byte of the picture reaches it as a control: the window title,
# the terminal's modes and its bell stay as they were.
source "$(dirname "$0")/lib.sh"

# Cell i holds character i mod 256 and attribute i mod 256; "<" and ">",
# the figures, only in row 25, which the show never animates.
code_of() {
  local i=$1
  if [ "$i" -ge 1920 ]; then
    case $i in 1920) echo 60 ;; 1921) echo 62 ;; *) echo $((i % 256)) ;; esac
  elif [ $((i % 256)) = 60 ] || [ $((i % 256)) = 62 ]; then
    echo 46  # "." in their place
  else
    echo $((i % 256))
  fi
}

# The glyphs of the PC character set: controls as their pictures, 0x80 up as
# code page 437, 0 and 255 as blanks.
declare -a glyph
controls=(0020 263A 263B 2665 2666 2663 2660 2022 25D8 25CB 25D9 2642 2640 266A 266B 263C
          25BA 25C4 2195 203C 00B6 00A7 25AC 21A8 2191 2193 2192 2190 221F 2194 25B2 25BC)
for c in $(seq 0 31); do glyph[c]=$(printf "\\u${controls[c]}"); done
for c in $(seq 32 126); do glyph[c]=$(printf "\\x$(printf %02x "$c")"); done
glyph[127]=$(printf '\u2302')
for c in $(seq 128 254); do glyph[c]=$(printf "\\x$(printf %02x "$c")" | iconv -f CP437 -t UTF-8); done
glyph[255]=" "

dir="$TMP/every_byte"
mkdir -p "$dir"
{
  printf '\xfd\x00\xb8\x00\x00\xa0\x0f'
  for i in $(seq 0 1999); do
    printf "\\x$(printf %02x "$(code_of "$i")")\\x$(printf %02x $((i % 256)))"
  done
} >"$dir/VELQUA.SCR"
expected="$dir/expected"
for row in $(seq 0 24); do
  line=""
  for column in $(seq 0 79); do line+="${glyph[$(code_of $((row * 80 + column)))]}"; done
  printf '%s\n' "${line%"${line##*[! ]}"}"
done >"$expected"

start_case every_byte
shows_all() {
  screen_of every_byte | sed 's/ *$//' >"$dir/shown"
  cmp -s "$dir/shown" "$expected"
}
wait_for 10 "every glyph on the screen" shows_all
[ "$(steady_of every_byte)" = "$(cat "$dir/steady.before")" ] ||
  fail "modes or title changed: '$(steady_of every_byte)', before '$(cat "$dir/steady.before")'"
[ "$(flag every_byte window_bell_flag)" = 0 ] || fail "the bell rang"
press_until_ended every_byte q
expect_given_back every_byte
[ "$(exit_status every_byte)" = 0 ] || fail "exit status $(exit_status every_byte)"
echo "every byte: every glyph shown, nothing reached the terminal as a control"
