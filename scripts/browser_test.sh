#!/usr/bin/env bash
# The page of `fpsclient view --demo` in a real browser (Playwright driving Debian's chromium).
# Usage: scripts/browser_test.sh [PLAYWRIGHT_OPTION...]  (--update-snapshots: see scripts/screenshots.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup_browser.sh
chromium=${CHROMIUM:-/usr/bin/chromium}
if [ ! -x "$chromium" ]; then
  echo "browser_test: no browser at $chromium (install Debian's chromium: bash scripts/setup_browser.sh)" >&2
  exit 1
fi
if [ ! -x build/debug/apps/fpsclient/fpsclient ]; then
  echo "browser_test: build the program first (bash scripts/test.sh)" >&2
  exit 1
fi
export CHROMIUM=$chromium PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
export FPSCLIENT=$PWD/build/debug/apps/fpsclient/fpsclient
cd tests/browser
exec npx --no-install playwright test "$@"
