#!/usr/bin/env bash
# Builds every tree of the project and runs every test suite.
#
# The work is split into stages, scripts/stages/NN-name.sh, run in name order.
# Each stage builds one tree under build/ and runs its tests through
# run_ctest, which adds the tree's counts to the totals printed at the end.
# Usage: scripts/test.sh [stage-name-substring ...]
# With TT_PRUNE_OBJECTS=1 (as CI runs it) the object files and static
# libraries of every tree are deleted after each stage, and each Wine prefix
# after its tree's tests, so that the run needs the disk of about one tree
# at a time; programs, logs and test data stay.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ROOT
JOBS=${JOBS:-$(nproc)}
export JOBS

"$ROOT/scripts/install-deps.sh"

TOTAL_PASSED=0
TOTAL_FAILED=0
FAILED_STAGES=()

# run_ctest <build-dir> [ctest args...]: runs a tree's tests and counts them.
run_ctest() {
  local dir=$1; shift
  local log="$dir/ctest.log"
  local rc=0
  ctest --test-dir "$dir" --output-on-failure -j "$JOBS" "$@" 2>&1 | tee "$log" || rc=1
  local line total failed
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1 || true)
  if [ -n "$line" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    TOTAL_PASSED=$((TOTAL_PASSED + total - failed))
    TOTAL_FAILED=$((TOTAL_FAILED + failed))
  elif grep -q 'No tests were found' "$log"; then
    echo "error: no tests in $dir" >&2
    rc=1
  fi
  return $rc
}

# configure_and_build <build-dir> [cmake args...]
configure_and_build() {
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" || return 1
  cmake --build "$dir" -j "$JOBS" || return 1
}
export -f run_ctest configure_and_build 2>/dev/null || true

for stage in "$ROOT"/scripts/stages/*.sh; do
  name=$(basename "$stage" .sh)
  if [ $# -gt 0 ]; then
    keep=0
    for want in "$@"; do [[ $name == *"$want"* ]] && keep=1; done
    [ $keep = 1 ] || continue
  fi
  echo "=== stage $name ==="
  start=$(date +%s)
  if ! source "$stage"; then
    FAILED_STAGES+=("$name")
  fi
  echo "=== stage $name: $(( $(date +%s) - start )) s ==="
  if [ "${TT_PRUNE_OBJECTS:-0}" = 1 ] && [ -d "$ROOT/build" ]; then
    find "$ROOT/build" -type f \( -name '*.o' -o -name '*.obj' -o -name '*.a' \) -delete
  fi
done

if [ ${#FAILED_STAGES[@]} -gt 0 ]; then
  echo "failed stages: ${FAILED_STAGES[*]}"
  TOTAL_FAILED=$((TOTAL_FAILED > 0 ? TOTAL_FAILED : 1))
fi
echo "all: $TOTAL_PASSED passed, $TOTAL_FAILED failed"
[ ${#FAILED_STAGES[@]} -eq 0 ] && [ "$TOTAL_FAILED" -eq 0 ]
