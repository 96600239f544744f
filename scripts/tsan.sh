#!/usr/bin/env bash
# Builds what the two-games test needs under the thread sanitizer (the tsan preset: clang, unity
# build) and runs that test: games on threads of their own at once, every race between them a
# failure. A test that is not there fails too (ctest's --no-tests=error), so the step never passes
# by finding nothing. tests/tsan.supp, when there, holds the races of the system's uninstrumented
# libraries to pass over. Usage: scripts/tsan.sh [CTEST_REGEX] (default TwoGamesTest)
set -euo pipefail
cd "$(dirname "$0")/.."
tests=${1:-TwoGamesTest}
bash scripts/build.sh tsan host_tests
if [ -f tests/tsan.supp ]; then
  export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp ${TSAN_OPTIONS:-}"
fi
ctest --preset tsan -R "$tests" --no-tests=error
