#!/usr/bin/env bash
# Builds the native tree and runs the cross-reference tool on the bundled
# example project (examples/hello), then prints the listing it wrote.
#
# The project is copied to build/example first, so the source tree stays
# clean. There skern reads the project's talmond.how, writes the option
# files of the two passes into $TMP (build/example-tmp unless TMP is set)
# and starts the first pass skern1, which reads hello.c and util.c, writes
# the usage records and starts skern2; skern2 writes hello.lst and deletes
# the temporary files. The first word is the gcc profile the build wrote
# beside the programs (profile-gcc.lnt), so that <stdio.h> and the other
# headers of the C library are read as gcc reads them.
# skern ends with skern2's status, which is 1 in every
# case; the script ends with status 0 once hello.lst is there and printed,
# and with skern's status otherwise.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/install-deps.sh"
cmake -S "$ROOT" -B "$ROOT/build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/native" -j "${JOBS:-$(nproc)}"
BIN="$ROOT/build/native/bin"
export TMP="${TMP:-$ROOT/build/example-tmp}"
mkdir -p "$TMP"
WORK="$ROOT/build/example"
rm -rf "$WORK"
cp -r "$ROOT/examples/hello" "$WORK"
cd "$WORK"
export PATH="$BIN:$PATH"

PROFILE="$BIN/profile-gcc.lnt"
if [ ! -f "$PROFILE" ]; then
  echo "example: no gcc profile in $BIN (is gcc installed?)" >&2
  exit 1
fi
status=0
skern "$PROFILE" hello.c util.c "$@" || status=$?
if [ ! -f hello.lst ]; then
  echo "example: skern ended with status $status and wrote no listing." >&2
  exit "$status"
fi
echo
echo "==== $WORK/hello.lst"
cat hello.lst
