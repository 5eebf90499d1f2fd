#!/bin/bash
# make install's layout, staged in a scratch folder: the show, the kit, the
# bundled picture and the manual pages, which man reads without a warning,
# which name every kit command and every variable --help names, the
# picture where this installation put it and no file it did not install;
# the staged show, started where there is no picture, plays the staged one,
# and where there is one, that one; make install refuses a place a package
# owns; then make uninstall refuses another PREFIX or DESTDIR and a file a
# package owns, and takes the rest away.
. "$(dirname "$0")/show_lib.sh" install "$1" "$2"

repo="$(cd "$(dirname "$0")/../../.." && pwd)"
stage="$work/stage"
# A place a package owns (a stand-in dpkg-query says so of every file) is
# refused before anything is put there.
mkdir -p "$work/owned"
printf '#!/bin/sh\necho "velqua: $2"\n' >"$work/owned/dpkg-query"
chmod +x "$work/owned/dpkg-query"
PATH="$work/owned:$PATH" bash "$repo/tools/install.sh" "$build" /opt/velqua "$stage" >"$work/install.log" 2>&1 &&
  fail "make install over a package's files was not refused"
grep -qF "refused: $stage/opt/velqua/bin/velqua belongs to the package velqua" "$work/install.log" ||
  fail "make install over a package's files: $(cat "$work/install.log")"
[ -e "$stage" ] && fail "make install over a package's files put something in place"
bash "$repo/tools/install.sh" "$build" /opt/velqua "$stage" >"$work/install.log" 2>&1 ||
  { fail "make install's step failed: $(cat "$work/install.log")"; finish; }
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

# From a folder without a picture, the installed show plays its own, the
# one under its own prefix, wherever that is; from a folder with one, that.
bin="$root/bin/velqua"
run staged "2>staged.err"
until_ 10 eval 'plain staged | head -n1 | grep -q "^╔═══"' ||
  fail "staged: the installed picture is not shown:"$'\n'"$(plain staged)"
press_until_ended staged x
expect_end staged 0
[ -s "$work/staged.err" ] && fail "staged: standard error: $(cat "$work/staged.err")"
cell 1 1 1f "THE FOLDER'S OWN"
picture "$work/VELQUA.SCR"
run here
until_ 10 eval 'plain here | grep -q "THE FOLDER.S OWN"' ||
  fail "the current folder's picture is not shown:"$'\n'"$(plain here)"
press_until_ended here x
expect_end here 0
rm -f "$work/VELQUA.SCR"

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

# make uninstall, from the manifest of the install above: another PREFIX or
# DESTDIR is refused in words, and so is a file a package owns (a stand-in
# dpkg-query, as above), with nothing removed.
uninstall() {
  make -s -C "$repo" uninstall INSTALLED="$build/velqua-installed.txt" "$@" >"$work/uninstall.log" 2>&1
}
installed=$(find "$stage" -type f | sort)
while IFS='|' read -r what path prefix destdir words; do
  PATH="$path$PATH" uninstall PREFIX="$prefix" DESTDIR="$destdir" &&
    fail "$what: make uninstall did not refuse"
  grep -qF "$words" "$work/uninstall.log" || fail "$what: not said: $words: $(cat "$work/uninstall.log")"
  [ "$(find "$stage" -type f | sort)" = "$installed" ] || fail "$what: files were removed"
done <<ROWS
another PREFIX||/opt/x|$stage|installation was made with PREFIX=/opt/velqua DESTDIR=$stage, not PREFIX=/opt/x
no DESTDIR||/opt/velqua||to remove it: make uninstall PREFIX=/opt/velqua DESTDIR=$stage
a package's file|$work/owned:|/opt/velqua|$stage|belongs to the package velqua
ROWS

# The same PREFIX and DESTDIR: all of it, but a file changed since, which
# stays and is named; the picture's folder goes with the picture.
changed="$root/share/man/man1/velqua-kit.1"
echo '.\" a note of the user' >>"$changed"
uninstall PREFIX=/opt/velqua DESTDIR="$stage" || fail "make uninstall failed: $(cat "$work/uninstall.log")"
grep -qF "left in place, changed since make install: $changed" "$work/uninstall.log" ||
  fail "the changed file is not named: $(cat "$work/uninstall.log")"
left=$(find "$stage" -type f)
[ "$left" = "$changed" ] || fail "make uninstall left: $left"
[ -e "$root/share/velqua" ] && fail "make uninstall left the picture's folder"
uninstall PREFIX=/opt/velqua DESTDIR="$stage" && fail "a second make uninstall did not refuse"
grep -q "nothing to uninstall" "$work/uninstall.log" || fail "second: $(cat "$work/uninstall.log")"
finish
