#!/bin/bash
# make install's last step: installs a configured and built tree under
# PREFIX (staged in DESTDIR when one is given) and writes the manifest make
# uninstall reads: the PREFIX and DESTDIR it was given and each file it put
# in place, with the file's checksum. A file a Debian package owns is never
# overwritten: the files are staged in a scratch folder first, and the
# install is refused when the package manager owns any of their places.
#   tools/install.sh BUILD_DIR PREFIX [DESTDIR]
set -euo pipefail
build=$1 prefix=$2 destdir=${3:-}
[ -z "$destdir" ] || destdir=$(realpath -m -- "$destdir")
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
if command -v dpkg-query >/dev/null; then
  owned=0
  while IFS= read -r file || [ -n "$file" ]; do
    if owner=$(dpkg-query -S "$destdir$file" 2>/dev/null); then
      echo "make install: refused: $destdir$file belongs to the package ${owner%%:*}" >&2
      owned=1
    fi
  done <"$build/install_manifest.txt"
  [ "$owned" = 0 ] || { echo "make install: nothing installed; give another PREFIX or DESTDIR" >&2; exit 1; }
fi
DESTDIR=$destdir cmake --install "$build" --prefix "$prefix"
manifest="$build/velqua-installed.txt"
{
  printf 'prefix %s\n' "$prefix"
  printf 'destdir %s\n' "$destdir"
  while IFS= read -r file || [ -n "$file" ]; do
    sum=$(sha256sum <"$destdir$file")
    printf 'file %s %s\n' "${sum%% *}" "$file"
  done <"$build/install_manifest.txt"
} >"$manifest.tmp"
mv -- "$manifest.tmp" "$manifest"
echo "installed: $(grep -c '^file ' "$manifest") files under $destdir$prefix (make uninstall PREFIX=$prefix${destdir:+ DESTDIR=$destdir} removes them)"
