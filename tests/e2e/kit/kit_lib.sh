# Sourced by the velqua-kit scripts, called as: SCRIPT <velqua binary> <build dir>.
# Gives $kit (an absolute path, so that the scripts may cd), a scratch
# folder $work removed at the end (its locked folders too), and fail.
kit="$(cd "$2" && pwd)/velqua-kit"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
