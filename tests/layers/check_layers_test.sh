#!/usr/bin/env bash
# The layer check passes on a tree that follows the table and names each include that does not.
# Usage: check_layers_test.sh REPOSITORY
set -euo pipefail
repo=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$tree/scripts" "$tree/src/platform/engine" "$tree/src/api" "$tree/src/catalogue" \
  "$tree/src/menu" "$tree/apps/backend" "$tree/src/platform/crypto"
cp "$repo/scripts/check_layers.sh" "$repo/scripts/layers.txt" "$tree/scripts/"
echo '#pragma once' >"$tree/src/platform/engine/log.h"
echo '#pragma once' >"$tree/src/platform/crypto/crypto.h"
printf '#include "fpsclient/platform/engine/log.h"\n#include <string>\n' >"$tree/src/api/json.h"
printf '#include "fpsclient/api/json.h"\n#include "fpsclient/platform/engine/log.h"\n' >"$tree/src/menu/ui.cpp"
printf '#include "fpsclient/platform/engine/log.h"\n' >"$tree/src/catalogue/shop.h"
printf '#include "fpsclient/platform/crypto/crypto.h"\n' >"$tree/apps/backend/server.cpp"

bash "$tree/scripts/check_layers.sh" "$tree" >/dev/null || fail "a tree that follows the table is refused"

expect_refused() {  # FILE INCLUDE
  local file=$1 inc=$2 out
  cp "$tree/$file" "$tree/$file.keep"
  echo "#include \"$inc\"" >>"$tree/$file"
  if out=$(bash "$tree/scripts/check_layers.sh" "$tree" 2>&1); then
    fail "$file including $inc passes"
  fi
  [[ "$out" == *"$file:"*"$inc"* ]] || fail "the message does not name $file and $inc: $out"
  mv "$tree/$file.keep" "$tree/$file"
}
expect_refused src/platform/engine/log.h fpsclient/api/json.h         # upward
expect_refused src/catalogue/shop.h fpsclient/api/json.h              # within one layer
expect_refused apps/backend/server.cpp fpsclient/api/json.h           # the stand-in servers use crypto only
expect_refused src/api/json.h fpsclient/menu/ui.cpp                   # upward, from a header

# A file in a nested folder belongs to its table folder, and the message gives the file's own line.
mkdir -p "$tree/src/platform/engine/detail"
printf '#pragma once\n\n#include <string>\n#include "fpsclient/api/json.h"\n' >"$tree/src/platform/engine/detail/x.h"
if out=$(bash "$tree/scripts/check_layers.sh" "$tree" 2>&1); then
  fail "an upward include in a nested folder passes"
fi
[[ "$out" == *"src/platform/engine/detail/x.h:4: includes \"fpsclient/api/json.h\""* ]] ||
  fail "the message does not give the nested file and its line 4: $out"
rm -r "$tree/src/platform/engine/detail"

bash "$repo/scripts/check_layers.sh" "$repo" >/dev/null || fail "the repository's own tree is refused"
echo "check_layers: ok"
