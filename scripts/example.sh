#!/usr/bin/env bash
# Builds the native tree and runs the cross-reference tool on the bundled
# example project (examples/hello), from that project's folder.
#
# skern reads examples/hello/talmond.how, writes the option files of the two
# passes into $TMP (build/example-tmp unless TMP is set) and starts the
# first pass skern1; the script then ends with that pass's exit status. In a
# tree without skern1, skern reports "U31: Couldn't invoke skern1: ..."; the
# script then says so and ends with status 0. Any other failure ends the
# script with skern's status.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/native" -j "${JOBS:-$(nproc)}"
BIN="$ROOT/build/native/bin"
export TMP="${TMP:-$ROOT/build/example-tmp}"
mkdir -p "$TMP"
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
