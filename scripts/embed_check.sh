#!/usr/bin/env bash
# Installs the client into a temporary prefix and builds and runs examples/embed against it, as a
# game project would.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install build/debug --prefix "$work/prefix" >/dev/null
cmake -S examples/embed -B "$work/build" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/build" >/dev/null
# The example signs in against a local backend that its runner starts with the program.
bash examples/embed/run.sh build/debug/apps/fpsclient/fpsclient "$work/build/embed_example"
