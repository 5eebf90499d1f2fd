#!/bin/bash
# Makes the README's pictures of the bundled picture with velqua-kit: the
# still (velqua.png) and the animated preview (velqua-preview.gif). The
# options live here only, so that `make previews` and the test that checks
# the committed files agree.
#   make_previews.sh KIT [OUT-DIR]   (OUT-DIR: this folder)
set -eu
kit="$1"
here="$(cd "$(dirname "$0")" && pwd)"
out="${2:-$here}"
"$kit" scr png "$here/VELQUA.SCR" "$out/velqua.png"
"$kit" show gif -o "$out/velqua-preview.gif" --picture "$here/VELQUA.SCR" \
  --time 21:30:00.00 --seconds 8
