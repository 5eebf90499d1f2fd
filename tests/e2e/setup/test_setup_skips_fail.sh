#!/bin/bash
# tests/run_ctest.sh on a scratch project of its own: a test that did not
# run (a script's exit 77, a GoogleTest skip, a disabled test) is named with
# the reason it gave and fails the run; ALLOW_SKIPS=1 lists it and passes;
# a failure stays a failure. Called as: test_setup_skips_fail.sh <velqua
# binary> <build dir>.
set -u
runner="$(cd "$(dirname "$0")/../.." && pwd)/run_ctest.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# project NAME TEST...: a project whose tests are the given shell lines;
# a line ending in " #disabled" is a disabled test.
project() {
  local dir="$work/$1"; shift
  mkdir -p "$dir"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(scratch NONE)'
    echo 'enable_testing()'
    local i=0
    for line in "$@"; do
      i=$((i + 1))
      printf 'add_test(NAME t%d COMMAND sh -c [[%s]])\n' "$i" "${line% #disabled}"
      printf 'set_tests_properties(t%d PROPERTIES SKIP_RETURN_CODE 77 SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")\n' "$i"
      [ "${line% #disabled}" = "$line" ] || printf 'set_tests_properties(t%d PROPERTIES DISABLED TRUE)\n' "$i"
    done
  } >"$dir/CMakeLists.txt"
  cmake -S "$dir" -B "$dir/build" >"$dir/configure.log" 2>&1 || fail "$dir: cmake: $(cat "$dir/configure.log")"
}

# expect NAME STATUS ALLOW PATTERN...: the runner's status, and each pattern
# in what it printed.
expect() {
  local name="$1" status="$2" allow="$3"; shift 3
  ALLOW_SKIPS="$allow" bash "$runner" --test-dir "$work/$name/build" >"$work/$name.out" 2>&1
  local got=$?
  [ "$got" = "$status" ] || fail "$name (ALLOW_SKIPS=$allow): status $got, not $status: $(cat "$work/$name.out")"
  for pattern in "$@"; do
    grep -qF -- "$pattern" "$work/$name.out" || fail "$name: no '$pattern' in: $(cat "$work/$name.out")"
  done
}

project passing 'echo fine' 'true'
project script_skip 'echo fine' 'echo "skipped: no frobnicator here"; exit 77'
project gtest_skip "printf 'x.cpp:9: Skipped\\nroot writes everywhere\\n[  SKIPPED ] T.U\\n'"
project disabled 'echo fine' 'true #disabled'
project failing_and_skip 'exit 3' 'exit 77'

expect passing 0 0
! grep -q "did not run" "$work/passing.out" || fail "passing: a skip reported"
expect script_skip 1 0 "t2 (notrun): skipped: no frobnicator here" "ALLOW_SKIPS=1"
expect script_skip 0 1 "t2 (notrun): skipped: no frobnicator here"
expect gtest_skip 1 0 "t1 (notrun): x.cpp:9: Skipped / root writes everywhere"
expect disabled 1 0 "t2 (disabled)"
expect failing_and_skip 8 1 "t2 (notrun)"

[ "$failures" = 0 ] && echo "skips: every test that did not run named, and failing"
[ "$failures" = 0 ]
