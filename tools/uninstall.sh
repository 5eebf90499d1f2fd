#!/bin/bash
# make uninstall: removes what make install put in place, as its manifest
# (tools/install.sh) lists it, for the same PREFIX and DESTDIR only. A file
# a Debian package owns is never removed: the whole uninstall is refused. A
# file changed since the install stays, and is named. The picture's folder
# goes once it is empty.
#   tools/uninstall.sh MANIFEST PREFIX [DESTDIR]
set -euo pipefail
manifest=$1 prefix=$2 destdir=${3:-}
say() { echo "make uninstall: $*" >&2; }
[ -f "$manifest" ] || { say "nothing to uninstall: no $manifest (make install writes it)"; exit 1; }
[ -z "$destdir" ] || destdir=$(realpath -m -- "$destdir")
installed_prefix=$(sed -n 's/^prefix //p' "$manifest")
installed_destdir=$(sed -n 's/^destdir //p' "$manifest")
if [ "$prefix" != "$installed_prefix" ] || [ "$destdir" != "$installed_destdir" ]; then
  say "refused: the installation was made with PREFIX=$installed_prefix DESTDIR=$installed_destdir," \
    "not PREFIX=$prefix DESTDIR=$destdir; nothing removed."
  say "to remove it: make uninstall PREFIX=$installed_prefix DESTDIR=$installed_destdir"
  exit 1
fi

owned=0
if command -v dpkg-query >/dev/null; then
  while read -r _ _ file; do
    if owner=$(dpkg-query -S "$destdir$file" 2>/dev/null); then
      say "refused: $destdir$file belongs to the package ${owner%%:*}"
      owned=1
    fi
  done < <(grep '^file ' "$manifest")
fi
[ "$owned" = 0 ] || { say "nothing removed: apt removes a package's files"; exit 1; }

while read -r _ sum file; do
  path=$destdir$file
  if [ ! -e "$path" ] && [ ! -L "$path" ]; then
    continue
  elif [ ! -f "$path" ] || [ "$(sha256sum <"$path")" != "$sum  -" ]; then
    say "left in place, changed since make install: $path"
  else
    rm -f -- "$path"
    echo "removed $path"
  fi
  case $file in */velqua/VELQUA.SCR) rmdir --ignore-fail-on-non-empty -- "$(dirname -- "$path")" 2>/dev/null || true ;; esac
done < <(grep '^file ' "$manifest")
rm -f -- "$manifest"
