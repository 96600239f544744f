#!/usr/bin/env bash
# Installs what the browser test needs: Debian's chromium, and Playwright from the npm registry
# as tests/browser/package-lock.json pins it (its own browser download stays off: the test drives
# /usr/bin/chromium). Quick when everything is there already.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/apt_packages.sh

packages=(chromium fonts-dejavu-core)
mapfile -t missing < <(apt_missing "${packages[@]}")
# Node may come from elsewhere than Debian; Debian's is taken only when there is none.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
apt_install setup_browser "${missing[@]}"

export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d tests/browser/node_modules/@playwright/test ] ||
  [ tests/browser/package-lock.json -nt tests/browser/node_modules/.package-lock.json ]; then
  (cd tests/browser && npm ci --no-audit --no-fund --silent)
fi
