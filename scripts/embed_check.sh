#!/usr/bin/env bash
# Builds and installs the client as a game project gets it (Release, static and shared
# libraries), deletes the build tree, moves the install to another prefix, and builds and runs the
# three examples against it there, each against a local backend its run.sh starts with the
# installed program: examples/embed (the main menu's sign-in, a game with its own namespace engine
# and global class Json), examples/login_server (a sign-in on the login server, coins added) and
# examples/headless_test (a GoogleTest test of the game's own through the scenario runner, run
# with ctest). With find_package, and examples/embed with pkg-config too for the static one.
# The installed program must find its own data and say its version. Debug too with
# FPS_EMBED_DEBUG=1. The static and the shared build of one type compile alike (position-
# independent code, no per-library export macro) in one build folder, so ccache makes the second
# out of the first's objects: one build's time per type, not two.
# Usage: scripts/embed_check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
variants=("Release static" "Release shared")
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
[[ "${FPS_EMBED_DEBUG:-0}" == 1 ]] && variants+=("Debug static" "Debug shared")

say() { echo "embed_check: $*"; }
# Runs a step quietly; its output when it fails.
quiet() {
  if ! "$@" >"$work/step.log" 2>&1; then
    cat "$work/step.log" >&2
    say "failed: $*" >&2
    exit 1
  fi
}

for variant in "${variants[@]}"; do
  read -r type libs <<<"$variant"
  name=$(echo "$type-$libs" | tr '[:upper:]' '[:lower:]')
  shared=$([[ $libs == shared ]] && echo ON || echo OFF)
  # The build tree sits in build/ (ccache's base folder covers it), the install outside it.
  build=$root/build/embed-${type,,}
  rm -rf "$build"
  say "$type build, $libs libraries: building the client in $build"
  quiet cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DBUILD_SHARED_LIBS="$shared" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DFPS_BUILD_TESTS=OFF -DFPS_WERROR="${FPS_WERROR:-OFF}"
  quiet cmake --build "$build"
  quiet cmake --install "$build" --prefix "$work/first-$name"
  rm -rf "$build"
  # Nothing installed may name the tree it was built from (Debug's debug information aside).
  if [[ $type != Debug ]] && grep -rlF "$root" "$work/first-$name" >&2; then
    say "the install above names $root" >&2
    exit 1
  fi
  prefix=$work/prefix-$name
  mv "$work/first-$name" "$prefix"
  say "installed (naming nothing of $root), build tree deleted, install moved to $prefix"

  version=$("$prefix/bin/fpsclient" --version)
  say "installed program: $version"
  # The program finds the installed resources by itself: an account command gets as far as the
  # (closed) login server, which is exit 1; without its resources it would stop at once with 2.
  set +e
  FPSCLIENT_LOGINSERVER_HOSTPATH=http://127.0.0.1:9/ "$prefix/bin/fpsclient" account init \
    --data "$work/data-$name" >"$work/step.log" 2>&1
  status=$?
  set -e
  if [[ $status != 1 ]]; then
    cat "$work/step.log" >&2
    say "the installed program did not get to the server with its own resources (exit $status)" >&2
    exit 1
  fi
  say "installed program found its resources in $prefix/share/fpsclient"

  if [[ $libs == shared ]]; then
    # Each shared library exports the names of namespace fpsclient alone (cmake/exports.map).
    own='^_Z(N|NK|NO|NR|NKR|NKO|ZN|ZNK|TIN|TSN|TVN|TTN|GVN|GVZN|GVZNK|THN|TWN|Thn[0-9]+_NK?|Tv[0-9_n]+_NK?)9fpsclient'
    count=0
    for library in "$prefix"/lib*/libfps_*.so; do
      others=$(nm -D --defined-only "$library" | awk '{print $3}' | grep -vE "$own" || true)
      if [[ -n "$others" ]]; then
        echo "$others" | c++filt | sed "s|^|  $(basename "$library"): |" >&2
        say "$(basename "$library") exports names outside namespace fpsclient (above)" >&2
        exit 1
      fi
      count=$((count + $(nm -D --defined-only "$library" | wc -l)))
    done
    say "the shared libraries export $count names, every one in namespace fpsclient (nm -DC)"
  fi

  for example in embed login_server headless_test; do
    say "building examples/$example with find_package(fpsclient)"
    quiet cmake -S "examples/$example" -B "$work/$example-$name" -G Ninja \
      -DCMAKE_BUILD_TYPE="$type" -DCMAKE_PREFIX_PATH="$prefix"
    quiet cmake --build "$work/$example-$name"
  done
  # Each runs against a local backend that its runner starts with the installed program.
  ran=$(bash examples/embed/run.sh "$prefix/bin/fpsclient" "$work/embed-$name/embed_example")
  say "running examples/embed: ${ran//$'\n'/; }"
  ran=$(bash examples/login_server/run.sh "$prefix/bin/fpsclient" \
    "$work/login_server-$name/login_server_example")
  say "running examples/login_server: ${ran//$'\n'/; }"
  quiet bash examples/headless_test/run.sh "$prefix/bin/fpsclient" "$work/headless_test-$name"
  say "running examples/headless_test with ctest: $(grep -E 'tests passed' "$work/step.log")"

  if [[ $libs == static ]]; then
    pc=$(dirname "$(find "$prefix" -name fpsclient.pc)")
    say "building examples/embed with pkg-config ($pc)"
    export PKG_CONFIG_PATH=$pc
    # shellcheck disable=SC2046 # the flags are words
    quiet c++ -std=c++20 -o "$work/embed-pc-$name" examples/embed/main.cpp \
      -DRESOURCES_DIR="\"$(pkg-config --variable=resourcesdir fpsclient)\"" \
      $(pkg-config --cflags --libs fpsclient)
    unset PKG_CONFIG_PATH
    ran=$(bash examples/embed/run.sh "$prefix/bin/fpsclient" "$work/embed-pc-$name")
    say "running it: ${ran//$'\n'/; }"
  fi
done
say "passed: ${variants[*]}"
