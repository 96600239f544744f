#!/usr/bin/env bash
# Builds the API reference from the installed headers' contracts (src/ and scenes/) into
# build/docs/html. Any warning of Doxygen's fails it: a reference that reads a contract wrongly is
# worse than none.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/apt_packages.sh
mapfile -t missing < <(apt_missing doxygen)
apt_install docs "${missing[@]}"
# The reference carries the version that project() declares, when it declares one.
FPS_VERSION=$(sed -nE 's/^project\(fpsclient[^)]*VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
export FPS_VERSION
rm -rf build/docs
mkdir -p build/docs
echo "docs: doxygen $(doxygen --version) over the headers of src/ and scenes/"
if ! doxygen docs/Doxyfile >build/docs/doxygen.log 2>&1 || [ -s build/docs/doxygen.log ]; then
  sed "s#^$PWD/##" build/docs/doxygen.log >&2
  echo "docs: failed, $(wc -l <build/docs/doxygen.log) line(s) from doxygen above" >&2
  exit 1
fi
echo "docs: API reference in build/docs/html/index.html"
