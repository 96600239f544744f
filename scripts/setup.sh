#!/usr/bin/env bash
# Installs what the build needs from Debian's packages; quick when everything is there already.
set -euo pipefail
source "$(dirname "$0")/apt_packages.sh"

packages=(
  g++ cmake ninja-build pkg-config git
  libcurl4-openssl-dev libssl-dev nlohmann-json3-dev libcpp-httplib-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev ca-certificates
  rapidjson-dev libsimdjson-dev zlib1g-dev ccache
)

mapfile -t missing < <(apt_missing "${packages[@]}")
apt_install setup "${missing[@]}"
