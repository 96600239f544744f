#!/usr/bin/env bash
# Refreshes the README's pictures of `fpsclient view` in docs/ by running the browser test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/browser_test.sh docs/view
