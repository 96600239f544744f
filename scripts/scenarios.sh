#!/usr/bin/env bash
# Builds the client and runs every scenario of scenarios/, each against a local backend of its own
# seeded from the scenario's "given" section; a folder of scenarios (scenarios/demo) plays its
# files in order on one backend and one game. Usage: scripts/scenarios.sh [PRESET]
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
preset=${1:-default}
bash scripts/build.sh "$preset" >/dev/null
folder=$([ "$preset" = default ] && echo debug || echo "$preset")
program=build/$folder/apps/fpsclient/fpsclient
output=$(mktemp)
trap 'rm -f "$output"' EXIT
failed=0
for scenario in scenarios/*.json scenarios/*/; do
  scenario=${scenario%/}
  if "$program" run --local-backend "$scenario" >"$output" 2>&1; then
    echo "passed  $scenario"
  else
    echo "FAILED  $scenario"
    cat "$output"
    failed=1
  fi
done
exit "$failed"
