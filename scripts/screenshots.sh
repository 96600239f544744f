#!/usr/bin/env bash
# Refreshes the stored pictures of the screens in tests/browser/screens, which the browser test
# compares with, and the README's pictures in docs/view, taken from them.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every picture, not only those past the comparison's threshold.
bash scripts/browser_test.sh --update-snapshots=all
rm -f docs/view/*.png
mkdir -p docs/view
for name in main-menu login armory shop kill-camera; do
  cp "tests/browser/screens/$name.png" docs/view/
done
