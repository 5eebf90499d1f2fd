#!/usr/bin/env bash
# Runs ctest with the given arguments (a preset, or --test-dir and -j), then
# names every test that did not run, with the reason it gave, and fails when
# there was one: a test skipped here is a test nobody ran. ALLOW_SKIPS=1
# lists them and lets the run pass.
#   bash tests/run_ctest.sh --preset release [ctest options...]
set -uo pipefail
results=$(mktemp "${TMPDIR:-/tmp}/velqua-ctest.XXXXXX.xml")
trap 'rm -f "$results"' EXIT

ctest --output-on-failure "$@" --output-junit "$results"
status=$?
[ -s "$results" ] || exit "$status"

python3 - "$results" "${ALLOW_SKIPS:-0}" "$status" <<'PY'
import sys
import xml.etree.ElementTree as tree

results, allow, status = sys.argv[1], sys.argv[2] == "1", int(sys.argv[3])
not_run = []
for case in tree.parse(results).getroot().iter("testcase"):
    if case.get("status") in ("notrun", "disabled"):
        output = (case.findtext("system-out") or "").splitlines()
        # The test's own words: a line that says it skipped (a script's
        # "skipped: ..."), and the line after GoogleTest's "Skipped" mark.
        reason = [line.strip() for i, line in enumerate(output)
                  if "skip" in line.lower() and "[  SKIPPED ]" not in line
                  or i > 0 and output[i - 1].rstrip().endswith("Skipped")]
        not_run.append((case.get("name"), case.get("status"), reason[:3] or ["no reason given"]))
if not_run:
    print(f"\n{len(not_run)} test(s) did not run:")
    for name, kind, reason in not_run:
        print(f"  {name} ({kind}): {' / '.join(reason)}")
    if not allow:
        print("a test that did not run fails the run (ALLOW_SKIPS=1 lets it pass)")
        sys.exit(status or 1)
sys.exit(status)
PY
