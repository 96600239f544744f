#!/usr/bin/env bash
# Puts the JSON benchmark documents (twitter.json, citm_catalog.json, canada.json) into bench/data/.
# They come with Debian's golang-github-valyala-fastjson-dev package as test data; the package is
# only downloaded and unpacked in a temporary folder, never installed.
set -euo pipefail
cd "$(dirname "$0")/.."
dest=bench/data
files=(twitter.json citm_catalog.json canada.json)

missing=0
for f in "${files[@]}"; do [[ -s "$dest/$f" ]] || missing=1; done
if [[ $missing == 0 ]]; then
  echo "bench data already in $dest"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && apt-get download golang-github-valyala-fastjson-dev >download.log 2>&1); then
  cat "$work/download.log" >&2
  echo "bench_data: download failed (run 'apt-get update' first?)" >&2
  exit 1
fi
dpkg -x "$work"/golang-github-valyala-fastjson-dev_*.deb "$work/root"

mkdir -p "$dest"
for f in "${files[@]}"; do
  src=$(find "$work/root" -path '*/testdata/*' -name "$f" -print -quit)
  if [[ -z "$src" ]]; then
    echo "bench_data: $f is not in the package" >&2
    exit 1
  fi
  cp "$src" "$dest/$f"
  echo "$dest/$f ($(wc -c <"$dest/$f") bytes)"
done
