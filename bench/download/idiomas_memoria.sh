#!/usr/bin/env bash
# Peak memory of druvget when the version's language list is oversized:
# the local server answers idiomas.txt with generated text of each size
# (announced or delimited by the close), druvget runs its language choice
# against it, and the peak resident size of the whole process (druvget, the
# druvdl library and the stand-in host) is printed, as GNU time measures it.
#   bench/download/idiomas_memoria.sh [build-tree]   (default build/dl)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TREE=$(cd "${1:-$ROOT/build/dl}" && pwd)
WORK=$(mktemp -d)
SERVER_PID=
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
RUTA=/versiones/2019/druv2019b/idiomas.txt
mkdir -p "$WORK/srv"
printf 'language=Ingles\ndialog=cancel\nbase=%s/base\n' "$WORK" >"$WORK/respuestas.txt"

# measure <label> <generate-argument>: one server and one druvget run.
measure() {
  local label=$1 gen=$2
  "$TREE/bin/druvhost_servidor" "$WORK/srv" --generate "$RUTA=$gen" >"$WORK/srv.out" &
  SERVER_PID=$!
  local url=
  for _ in $(seq 50); do
    url=$(sed -n 's|^serving .* on \(http://[^/]*\)/$|\1|p' "$WORK/srv.out")
    [ -n "$url" ] && break
    sleep 0.1
  done
  local kb status=0
  DRUVDL_SERVIDOR=${url#http://} DRUVHOST_SCRIPT="$WORK/respuestas.txt" \
    /usr/bin/time -f '%M' -o "$WORK/rss" "$TREE/bin/druvget" >/dev/null 2>&1 || status=$?
  kb=$(tail -1 "$WORK/rss")
  printf '%-40s exit %d  peak %6.1f MiB\n' "$label" "$status" "$(bc -l <<<"$kb / 1024")"
  kill "$SERVER_PID" 2>/dev/null || true
  wait "$SERVER_PID" 2>/dev/null || true
  SERVER_PID=
}

measure "26-byte list (the fixture's size)" "26:26"
measure "1000000 bytes (just under the cap)" "1000000:1000000"
measure "64 MiB up to the close" "$((64 << 20))"
measure "512 MiB up to the close" "$((512 << 20))"
measure "10 GB announced" "10000000000:10000000000"
