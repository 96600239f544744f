#!/usr/bin/env bash
# Builds the libFuzzer targets (those of the sanitizer build, the asan preset: its objects serve
# the suite and the targets alike) and runs each for a bounded time, a few at once. Prints a line
# per target (name, seconds, runs or what it found) and a summary line; exits 1 when any target
# found a crash. Usage: scripts/fuzz.sh [SECONDS] (FUZZ_JOBS: targets at once, default 4)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=${FUZZ_JOBS:-4}
names=()
for source in fuzz/*_fuzz.cpp; do names+=("$(basename "$source" .cpp)"); done
bash scripts/build.sh asan "${names[@]}"
built=build/asan/fuzz
out=$built/runs
findings=$built/findings
rm -rf "$out" "$findings"
mkdir -p "$out" "$findings"

# Targets that read JSON or text take inputs up to 300 KB, enough for a document nested 100,000
# deep followed by another member, and start from such a document (the bounds of a mutated input
# grow too slowly to reach one in a short run), and from a small document, so that most runs stay
# quick; the others keep libFuzzer's own length limit.
levels() { head -c 100000 /dev/zero | tr '\0' "$1"; }
deep="{\"a\":$(levels '[')$(levels ']'),\"b\":1}"
seed() {  # seed TARGET: writes the target's seeds into its corpus folder
  local corpus=$out/$1.corpus
  mkdir -p "$corpus"
  case $1 in
    sign_in_reply_fuzz | login_replies_fuzz)
      printf 'success|ann|Ann|3|2|100|3660|0|42|bob/cy|250|10.0.0.9|a@b.in|2026-01-01||%s' \
        "$deep" >"$corpus/deep" ;;
    backend_bodies_fuzz)
      { printf '\000'; printf '%s' "$deep"; } >"$corpus/deep"
      printf '\005{"apiKey":"k","clientVersion":"5"}' >"$corpus/version" ;;
    scenario_file_fuzz)
      printf '%s' "$deep" >"$corpus/deep"
      cp scenarios/*.json "$corpus/" ;;
    *) printf '%s' "$deep" >"$corpus/deep" ;;
  esac
  printf '{"a":[1,"b"],"c":{"d":null}}' >"$corpus/small"
}
max_len() {
  case $1 in
    binary_reader_fuzz | decompile_purchases_fuzz | decrypt_fuzz | armory_file_fuzz) echo "" ;;
    *) echo "-max_len=300000" ;;
  esac
}

run() {  # run TARGET: one bounded run; its verdict in $out/TARGET.line
  local target=$1 name
  name=$(basename "$target")
  seed "$name"
  local log=$out/$name.log verdict
  local started=$SECONDS
  # shellcheck disable=SC2046
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$findings/$name-" $(max_len "$name") "$out/$name.corpus" \
      >"$log" 2>&1; then
    verdict="$(grep -o 'Done [0-9]* runs' "$log" | tail -1 | cut -d' ' -f2) runs, ok"
  else
    local input
    input=$(grep -o 'Test unit written to [^ ]*' "$log" | tail -1 | cut -d' ' -f5)
    verdict="FAILED: $(grep -m1 -o 'ERROR: [^(]*\|deadly signal\|timeout after [0-9]* seconds' \
      "$log" || echo "a failure") (input ${input:-none}, log $log)"
  fi
  printf 'fuzz: %-28s %4ss  %s\n' "$name" "$((SECONDS - started))" "$verdict" >"$out/$name.line"
}

targets=()
for name in "${names[@]}"; do
  targets+=("$built/$name")
done
started=$SECONDS
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
  line=$out/$(basename "$target").line
  cat "$line"
  if grep -q FAILED "$line"; then
    failed=$((failed + 1))
    tail -40 "$out/$(basename "$target").log"
  fi
done
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $jobs at once, $failed failed, $((SECONDS - started))s in all"
[ "$failed" -eq 0 ]
