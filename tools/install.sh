#!/bin/bash
# make install's last step: installs a configured and built tree under
# PREFIX (staged in DESTDIR when one is given) and writes the manifest make
# uninstall reads: the PREFIX and DESTDIR it was given and each file it put
# in place, with the file's checksum.
#   tools/install.sh BUILD_DIR PREFIX [DESTDIR]
set -euo pipefail
build=$1 prefix=$2 destdir=${3:-}
[ -z "$destdir" ] || destdir=$(realpath -m -- "$destdir")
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
