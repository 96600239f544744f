#!/usr/bin/env bash
# Configures and builds one preset (default: debug), or only the targets named. Usage:
# scripts/build.sh [PRESET [TARGET...]]
# The build speaks on standard error, so that a caller that keeps standard output for itself still
# shows how far a long first build has come and why a build failed. On a terminal that is ninja's
# own progress line; otherwise a line at the start, one per tenth of the way when it is long, the
# compiler's messages in full, and the time it took.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
targets=()
(($#)) && targets=(--target "$@")
bash scripts/setup.sh >&2
cmake --preset "$preset" >/dev/null
if [ -t 2 ]; then
  cmake --build --preset "$preset" "${targets[@]}" >&2
  exit
fi
start=$SECONDS
# Ninja's lines carry the step and the total: the first of a build names the total, then a long
# build shows one line per tenth. CMake's check of the source folders at every build is no step.
built=$(cmake --build --preset "$preset" "${targets[@]}" 2>&1 | awk -v preset="$preset" '
  /^\[[0-9]+\/[0-9]+\] Re-(checking globbed|running CMake)/ { next }
  /^\[[0-9]+\/[0-9]+\] / {
    split(substr($1, 2, length($1) - 2), n, "/")
    if (n[2] != total) {
      total = n[2]
      shown = 0
      note = total > 100 ? " (a first build takes a few minutes)" : ""
      print "build: " preset ", " total " steps" note "..." > "/dev/stderr"
    }
    tenth = int(10 * n[1] / n[2])
    if (total > 100 && tenth > shown) { shown = tenth; print "build: " $0 > "/dev/stderr" }
    next
  }
  /^ninja: no work to do/ { next }
  { print > "/dev/stderr" }
  END { if (total) print "yes" }
')
[ -z "$built" ] || echo "build: $preset built in $((SECONDS - start)) s" >&2
