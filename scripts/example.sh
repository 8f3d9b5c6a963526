#!/usr/bin/env bash
# Builds the native tree and runs the cross-reference tool on the bundled
# example project (examples/hello), from that project's folder.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/native" -j "$(nproc)"
cd "$ROOT/examples/hello"
export PATH="$ROOT/build/native/bin:$PATH"
exec skern hello.c util.c "$@"
