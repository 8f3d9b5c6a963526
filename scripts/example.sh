#!/usr/bin/env bash
# Builds the native tree and runs the cross-reference tool on the bundled
# example project (examples/hello), from that project's folder.
#
# skern reads examples/hello/talmond.how, writes the option files of the two
# passes and starts the first pass skern1. While skern1 is not part of the
# tree yet, skern reports "U31: Couldn't invoke skern1: ..." after writing
# its option files; the script then says so and ends with status 0. Any
# other failure ends the script with skern's status.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/native" -j "${JOBS:-$(nproc)}"
BIN="$ROOT/build/native/bin"
cd "$ROOT/examples/hello"
export PATH="$BIN:$PATH"
if [ -x "$BIN/skern1" ]; then
  exec skern hello.c util.c "$@"
fi

errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
status=0
skern hello.c util.c "$@" 2> >(tee "$errors" >&2) || status=$?
wait  # for tee
if [ "$status" -ne 0 ] && grep -q '^U31: ' "$errors"; then
  echo "example: the first pass skern1 is not built yet; skern stopped at its start."
  exit 0
fi
exit "$status"
