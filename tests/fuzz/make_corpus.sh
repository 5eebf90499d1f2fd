#!/usr/bin/env bash
# Writes the seed corpora of the fuzz targets under tests/fuzz/corpus/.
# Run from anywhere; rewrites them.
set -euo pipefail
corpus="$(cd "$(dirname "$0")" && pwd)/corpus"

# header KIND SEGMENT OFFSET LENGTH: the 7 bytes, words little-endian.
header() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x\\x%02x' \
    "$1" $(($2 & 255)) $(($2 >> 8)) $(($3 & 255)) $(($3 >> 8)) $(($4 & 255)) $(($4 >> 8)))"
}
# cells N: N pairs of a character and an attribute, cycling through both.
cells() {
  local i; for ((i = 0; i < $1; i++)); do printf "\\x$(printf %02x $((i % 256)))\\x$(printf %02x $(((i * 7) % 256)))"; done
}

d="$corpus/fuzz_screen_image"; rm -rf "$d"; mkdir -p "$d"
: >"$d/empty"
printf '\xfd\x00\xb8' >"$d/three_bytes"
header 0xfd 0xb800 0 0 >"$d/header_length_0"
header 0xfd 0xb800 0 4000 >"$d/header_only"
{ header 0xfd 0xb800 0 4000; cells 2000; } >"$d/whole_screen"
{ header 0xfd 0xb800 0 4000; cells 500; } >"$d/cut_short"
{ header 0x00 0xb800 0x00a0 160; cells 80; } >"$d/row_2_other_marker"
{ header 0xfd 0xb800 1 2; printf 'AB'; } >"$d/odd_offset"
{ header 0xfd 0xb000 0x8000 8; cells 4; } >"$d/other_segment_same_place"
{ header 0xfd 0xb7ff 0x0008 64; cells 32; } >"$d/straddles_screen_start"
{ header 0xfd 0xb800 0x0f90 64; cells 32; } >"$d/runs_off_screen_end"
{ header 0xfd 0xffff 0xffff 16; cells 8; } >"$d/top_of_memory"
{ header 0xfd 0xb800 0 4; cells 2; printf 'junk after the data'; } >"$d/junk_after"

d="$corpus/fuzz_music"; rm -rf "$d"; mkdir -p "$d"
i=0
while IFS= read -r line; do
  printf '%s' "$line" >"$d/$(printf %02d $i)"; i=$((i + 1))
done <<'TUNE'
MBT100
O4D16O3A16F16A16F16D16O4D16O3A16F16A16F16D16E16A16E16C+16E16
A16F16A16O4D16C+16E16D16C+16O3B16A16G16A+16A16G16F16E16F16A16
G16O2C+16D2
mf t 1 0 0 l8 o2 c d e f g a b > c < < c
MSN12;4..P8.N0ML C#8 D-. E+ B- MFCDE
t255l64cdefgabcdefgabcdefgabcdefgabcdefgabcdefgab
T31
O-1
N85
B#
CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC
O+-+3C L123456 P65
TUNE

d="$corpus/fuzz_music_refs"; rm -rf "$d"; mkdir -p "$d"
# count, variables, then the string; FF n refers to variable n.
printf '\x01\x01\x03CDE\xff\x00X\xff\x00' >"$d/substring"
printf '\x02\x00\x78\x00\x02\x00\x00\x20\x41T=\xff\x00;C L=\xff\x01;D' >"$d/numbers"
printf '\x06\x01\x01C\x01\x02X\xff\x00\x01\x02X\xff\x01\x01\x02X\xff\x02\x01\x02X\xff\x03\x01\x02X\xff\x04X\xff\x05' >"$d/nested_six"
printf '\x02\x00\x05\x00\x01\x01DX\xff\x00=\xff\x01' >"$d/type_mismatch"
printf '\x01\x03\x00\x00\x00\x00\x00\x00\x50\x40O=\xff\x00;C' >"$d/double_octave"
printf '\x00X\x03\x00' >"$d/reference_cut_short"
printf '\x00X\x09\x00\x00' >"$d/type_code_9"

d="$corpus/fuzz_key_decoder"; rm -rf "$d"; mkdir -p "$d"
# options (bit 0 UTF-8, bit 1 cursor report awaited), then length-prefixed chunks.
printf '\x01\x03\x1b[A\x03\x1bOB\x04\x1b[1~\x05\x1b[15~' >"$d/xterm_cursor_and_function"
printf '\x01\x06\x1b[1;5D\x06\x1b[1;2P\x07\x1b[15;5~\x06\x1b[1;3Q' >"$d/xterm_modifiers"
printf '\x01\x04\x1b[[A\x04\x1b[[E\x05\x1b[25~\x02\x1b\t' >"$d/linux_console"
printf '\x01\x04\x1b[7^\x04\x1b[2$\x03\x1bOa\x03\x1b[d\x05\x1b\x1b[A' >"$d/rxvt"
printf '\x01\x02\xc3\xa9\x03\xe2\x96\x88\x01\xc3\x01\xa9\x02\x1bf\x01\x7f\x01\x00' >"$d/utf8_alt_split"
printf '\x00\x02\xe6\xe1\x01\x1b' >"$d/eight_bit_alt_lone_escape"
printf '\x03\x08\x1b[12;40R\x03\x1b[A' >"$d/cursor_report_awaited"
# xterm's answers to the start's questions, the cursor report, a key; then
# a reply cut in two.
printf '\x03\x2f\x1bP>|XTerm(379)\x1b\\\x1bP1$r0;38:2::170:85:0m\x1b\\\x1b[1;1Ra\x05\x1bP1$r\x03\x30m\x1b\x01\\' \
  >"$d/status_replies_awaited"
printf '\x01\x20\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;1\x05\x1b[?1u\x04\x1b[>c' >"$d/overlong_and_unknown"
printf '\x01\x01\x1b\x01[\x02\x31;\x02\x35~' >"$d/sequence_byte_by_byte"

# The first byte picks the reader: 0 ANSI art found, 1 UTF-8 forced, 2 XBin
# (after its "XBIN" 1Ah), 3 BIN, 4 a refused music string.
d="$corpus/fuzz_art_readers"; rm -rf "$d"; mkdir -p "$d"
printf '\000\033[1;33;44mVELQUA\033[38;5;196mX\033[48;2;1;2;3m\r\n' >"$d/ansi"
printf '\001\342\226\210\342\225\224ab\n' >"$d/utf8"
{ printf '\002\120\000\002\000\020\014\000\000\000'; printf '\077%.0s' $(seq 48)
  printf '\100A\037\200\037B\300 \007\002ab'; } >"$d/xbin"
printf '\003A\037B\036' >"$d/bin"
printf '\004\003T31' >"$d/refusal"

d="$corpus/fuzz_page_picture"; rm -rf "$d"; mkdir -p "$d"
# The name's number (0 .SCR, 1 .bin, 2 .xb, 3 .ans, 4 none), then the file.
{ printf '\000'; header 0xfd 0xb800 0 4000; cells 2000; } >"$d/screen_image"
{ printf '\000'; header 0x00 0xb800 0x00a0 160; cells 80; } >"$d/scr_without_marker"
{ printf '\000'; header 0xfd 0xb800 0 4000; cells 100; } >"$d/screen_image_cut_short"
printf '\000\375\000' >"$d/header_cut_short"
printf '\003\033[1;33;44mVELQUA\033[5C\333\r\n' >"$d/ansi_pc_set"
printf '\004\342\226\210\033[0mab\n' >"$d/utf8"
{ printf '\002XBIN\032\120\000\001\000\020\000V\036'; cells 79; } >"$d/xbin"
printf '\002XBIN\032\120' >"$d/xbin_cut_short"
printf '\001V\036\001\002' >"$d/bin_by_name"
{ printf '\004'; cells 40; printf '\032SAUCE00'; head -c 87 /dev/zero; printf '\005\050'
  head -c 32 /dev/zero; } >"$d/bin_by_sauce"
printf '\004\211PNG\r\n\032\n\000' >"$d/no_picture"
printf '\004' >"$d/empty"
