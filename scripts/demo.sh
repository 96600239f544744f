#!/usr/bin/env bash
# Builds the client and plays the demo, the chapters of scenarios/demo, against a local backend on
# a loopback port.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default >/dev/null
exec ./build/debug/apps/fpsclient/fpsclient demo "$@"
