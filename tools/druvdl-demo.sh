#!/usr/bin/env bash
# Tries the download manager by hand: serves the test fixture's version on
# 127.0.0.1 with the local test server, then starts druvget with the
# stand-in host, which asks its questions on this terminal.
#
#   tools/druvdl-demo.sh [--interrupted] [build folder]
#
# The build folder defaults to build/native. With --interrupted the server
# stops halfway through one file, so the download ends incomplete.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cut=()
if [ "${1:-}" = "--interrupted" ]; then
  cut=(--cut /versiones/2019/druv2019b/programas/druvcalc.dat=30000)
  shift
fi
build=$(cd "${1:-$root/build/native}" && pwd)
for f in bin/druvget bin/druvhost_servidor Dlls/libdruvdl.so Dlls/libdruvhost.so; do
  if [ ! -e "$build/$f" ]; then
    echo "missing $build/$f: build the tree first (see README.md)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/druvdl-demo.XXXXXX")
cp -r "$root/tests/download/e2e/fixture" "$work/srv"
"$build/bin/druvhost_servidor" "$work/srv" "${cut[@]}" >"$work/server.txt" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

address=
for _ in $(seq 50); do
  address=$(sed -n 's|^serving .* on http://\(.*\)/$|\1|p' "$work/server.txt")
  [ -n "$address" ] && break
  sleep 0.1
done
if [ -z "$address" ]; then
  cat "$work/server.txt" >&2
  exit 1
fi

echo "local server:  http://$address/ (serving $work/srv)"
echo "downloads go:  $work/Druv2019/..."
echo "host call log: $work/host.log"
echo
export DRUVDL_SERVIDOR=$address DRUVHOST_BASE=$work/Druv2019 DRUVHOST_LOG=$work/host.log
unset DRUVHOST_SCRIPT URL_DESCARGA NUM_VERSION NUM_REVISION
status=0
"$build/bin/druvget" || status=$?
echo
echo "druvget ended with status $status; files and log are in $work"
exit "$status"
