#!/usr/bin/env bash
# Runs the login-server example against a local backend of its own: starts `fpsclient backend` on
# a free loopback port, adds a login-server player there, runs the example with settings pointed
# at it and stops the backend.
# Usage: examples/login_server/run.sh FPSCLIENT LOGIN_SERVER_EXAMPLE
set -euo pipefail
example=$2
# shellcheck source=examples/local_backend.sh
source "$(dirname "$0")/../local_backend.sh"
start_backend "$1"

backend_cmd player example-ann ann-pass-1 Ann
"$example" "$(client_settings)" example-ann ann-pass-1 25
