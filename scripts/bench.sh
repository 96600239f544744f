#!/usr/bin/env bash
# Builds the release preset and runs every benchmark (the JSON documents are fetched first).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
bash scripts/bench_data.sh || echo "bench: JSON documents unavailable; those benchmarks are skipped"
# A socket per exchange in the frame benchmark: as many open files as allowed.
ulimit -n 65536 2>/dev/null || ulimit -Sn "$(ulimit -Hn)"
echo "bench: a ratio of times is the other's time ÷ ours (above 1: ours faster);" \
  "of memory, ours ÷ theirs (below 1: ours smaller)"
for b in build/release/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" "$@"
done
