#!/usr/bin/env bash
# Builds the bridge benchmark (a 64-bit tree with its 32-bit half) and runs
# it: the 64-bit client against the 32-bit parabrig, and a futex ping-pong
# with the 32-bit peer program of the platform tests as the floor.
#   bench/bridge/run.sh [COMMANDS]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTT_BENCH=ON -DTT_SKERN=OFF -DTT_DOWNLOAD=OFF >/dev/null
cmake --build "$BUILD" -j "${JOBS:-6}" --target bench_bridge bridge32 >/dev/null
"$BUILD/bin/bench_bridge" "$BUILD/bridge32/bin/parabrig" \
  "$BUILD/bridge32/lib/libbdcstandin.so" "$BUILD/bridge32/bin/tt_ipc_peer" "${1:-100000}"
