#!/usr/bin/env bash
# Runs the embed example against a local backend of its own: starts `fpsclient backend` on a free
# loopback port, registers a player with a wallet as the phone would, runs the example against it
# and stops the backend.
# Usage: examples/embed/run.sh FPSCLIENT EMBED_EXAMPLE
set -euo pipefail
example=$2
# shellcheck source=examples/local_backend.sh
source "$(dirname "$0")/../local_backend.sh"
start_backend "$1"

register_player 9000000001 pw-1234 "Asha Rao" 75
"$example" "$url" "$key" 9000000001 pw-1234
