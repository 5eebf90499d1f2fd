#!/bin/bash
# make install's layout, staged in a scratch folder: the show, the kit, the
# bundled picture and the manual pages, which man reads without a warning,
# which name every kit command and every variable --help names, the
# picture where this installation put it and no file it did not install;
# the staged show, started where there is no picture, names the staged
# one; then make uninstall takes it all away again.
. "$(dirname "$0")/show_lib.sh" install "$1" "$2"

stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /opt/velqua >"$work/install.log" 2>&1 ||
  { fail "cmake --install failed: $(cat "$work/install.log")"; finish; }
root="$stage/opt/velqua"
for file in bin/velqua bin/velqua-kit share/velqua/VELQUA.SCR share/man/man6/velqua.6 \
            share/man/man1/velqua-kit.1; do
  [ -s "$root/$file" ] || fail "not installed: $file"
done
for program in velqua velqua-kit; do
  [ -x "$root/bin/$program" ] || fail "$program is not executable"
done
cmp -s "$root/share/velqua/VELQUA.SCR" "$(dirname "$0")/../../../assets/VELQUA.SCR" ||
  fail "the installed picture is not the bundled one"

for page in man6/velqua.6 man1/velqua-kit.1; do
  warnings=$(MANWIDTH=80 man --warnings -l "$root/share/man/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man -l $page warns: $warnings"
  MANWIDTH=80 man -l "$root/share/man/$page" 2>/dev/null | grep -q '^NAME' ||
    fail "man -l $page shows no NAME section"
done

page="$root/share/man/man1/velqua-kit.1"
"$root/bin/velqua-kit" --help | sed -n 's/^  \([a-z][a-z]*\) \([a-z][a-z-]*\)  .*/\1 \2/p' >"$work/commands"
[ -s "$work/commands" ] || fail "velqua-kit --help lists no command"
while read -r group command; do
  grep -q "^\.SS $group $command\b" "$page" || fail "velqua-kit(1) does not describe '$group $command'"
done <"$work/commands"

for variable in VELQUA_COLOURS COLORTERM TERM SDL_AUDIODRIVER NO87 LC_ALL; do
  "$root/bin/velqua" --help | grep -q "$variable" || fail "--help does not name $variable"
  grep -q "$variable" "$root/share/man/man6/velqua.6" || fail "velqua(6) does not name $variable"
done

# From a folder without a picture, the installed show's own is the one under
# its own prefix, wherever that is.
bin="$root/bin/velqua"
run staged "2>staged.err"
until_ 10 eval 'plain staged | grep -q "^Hit any key to return to system"' ||
  fail "staged: no key prompt:"$'\n'"$(plain staged)"
press_until_ended staged Enter
expect_end staged 53
grep -qxF "velqua: the show's own picture is $root/share/velqua/VELQUA.SCR" "$work/staged.err" ||
  fail "the staged show does not name its picture:"$'\n'"$(cat "$work/staged.err")"

# The pages as man shows them in a narrow window: the installed picture's
# path whole on one line, and no source file of the repository named.
for page in man6/velqua.6 man1/velqua-kit.1; do
  MANWIDTH=60 man -l "$root/share/man/$page" 2>/dev/null >"$work/page.txt"
  grep -Eq 'assets/|README' "$work/page.txt" &&
    fail "$page names a file that is not installed: $(grep -E 'assets/|README' "$work/page.txt")"
done
MANWIDTH=60 man -l "$root/share/man/man6/velqua.6" 2>/dev/null |
  grep -qF "/opt/velqua/share/velqua/VELQUA.SCR" ||
  fail "velqua(6) does not name /opt/velqua/share/velqua/VELQUA.SCR whole"

# make uninstall, from the manifest of the install above, in its DESTDIR.
make -s -C "$(dirname "$0")/../../.." uninstall INSTALLED="$build/install_manifest.txt" DESTDIR="$stage" \
  >"$work/uninstall.log" 2>&1 || fail "make uninstall failed: $(cat "$work/uninstall.log")"
left=$(find "$stage" -type f)
[ -z "$left" ] || fail "make uninstall left: $left"
[ -e "$root/share/velqua" ] && fail "make uninstall left the picture's folder"
finish
