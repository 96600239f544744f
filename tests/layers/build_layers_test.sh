#!/usr/bin/env bash
# The build itself refuses an include against the layer table: in a copy of the tree, an engine
# source that includes a header of a nested engine folder which includes the API layer fails to
# compile, and the same source compiles without that include.
# Usage: build_layers_test.sh REPOSITORY
set -euo pipefail
repo=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$repo" && git ls-files -co --exclude-standard CMakeLists.txt cmake src scenes apps resources |
  tar -cf - -T -) | tar -xf - -C "$tree"
probe=src/platform/engine/layer_probe.cpp
echo '#include "fpsclient/platform/engine/trim.h"' >"$tree/$probe"
cmake -S "$tree" -B "$tree/build" -G Ninja -DFPS_BUILD_TESTS=OFF >"$tree/configure.log" 2>&1 ||
  { cat "$tree/configure.log"; fail "the copy does not configure"; }
object=src/CMakeFiles/fps_engine.dir/platform/engine/layer_probe.cpp.o
cmake --build "$tree/build" --target "$object" >/dev/null 2>&1 || fail "a plain engine source does not compile"

mkdir -p "$tree/src/platform/engine/detail"
printf '#pragma once\n#include "fpsclient/api/json.h"\n' >"$tree/src/platform/engine/detail/upward.h"
echo '#include "fpsclient/platform/engine/detail/upward.h"' >>"$tree/$probe"
if out=$(cmake --build "$tree/build" --target "$object" 2>&1); then
  fail "an engine source reaching the API layer through a nested header compiles"
fi
[[ "$out" == *"fpsclient/api/json.h"* ]] || fail "the compiler does not name the missing header: $out"
echo "build_layers: ok"
