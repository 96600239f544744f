#!/usr/bin/env bash
# Runs the headless test example's tests with ctest against a local backend of its own: starts
# `fpsclient backend` on a free loopback port, registers the player the tests sign in as, points
# the client's settings at it through the environment, and stops the backend.
# Usage: examples/headless_test/run.sh FPSCLIENT BUILD_FOLDER
set -euo pipefail
build=$2
# shellcheck source=examples/local_backend.sh
source "$(dirname "$0")/../local_backend.sh"
start_backend "$1"

register_player 9000000001 pw-1234 "Asha Rao" 75
export FPSCLIENT_APIBASEURL=$url FPSCLIENT_APIKEY=$key
ctest --test-dir "$build" --output-on-failure
