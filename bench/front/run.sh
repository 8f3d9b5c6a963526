#!/usr/bin/env bash
# The first pass on real code and on generated declarations:
#   bench/front/run.sh [build-bin-dir]
# fetches Lua 5.4 and zlib with apt-get source (the shared get-sources.sh
# adds the source entries a fresh machine lacks) into a scratch folder, then
# prints for each project the call-edge precision and recall against clang
# (call_accuracy.py, with the sampled reference lines) and the pipeline's
# time and peak memory beside gcc -fsyntax-only (speed.py), and last skern1
# on 500 000 generated lines of declarations beside gcc.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BIN=${1:-$ROOT/build/native/bin}
# The ground truth and the source helper live in the shared tools folder
# beside the checkout (or one level further up for a worktree).
TOOLS=$ROOT/../shared/tools
[ -d "$TOOLS" ] || TOOLS=$ROOT/../../shared/tools
TRUTH=${TRUTH:-$TOOLS/truth_calls.py}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
if [ -x "$TOOLS/get-sources.sh" ]; then
  "$TOOLS/get-sources.sh" "$WORK" lua5.4 zlib >/dev/null 2>&1
else
  apt-get source lua5.4 zlib >/dev/null 2>&1
fi
LUA=$(ls -d "$WORK"/lua5.4-*/src)
ZLIB=$(ls -d "$WORK"/zlib-*/)
# Debian's Lua reads a header its build generates.
mkdir -p "$WORK/luainc"
echo '#define DEB_HOST_MULTIARCH "x86_64-linux-gnu"' >"$WORK/luainc/lua5.4-deb-multiarch.h"
LUA_FILES=$(cd "$LUA" && ls *.c | grep -v -e '^lua\.c$' -e '^luac\.c$' -e '^onelua\.c$')
ZLIB_FILES=$(cd "$ZLIB" && ls *.c)

# project <title> <dir> <skern options> <compiler flags> <files...>: the
# call accuracy (its shortfall is printed, not fatal) and the speed beside gcc.
project() {
  local title=$1 dir=$2 opts=$3 flags=$4; shift 4
  echo "== $title"
  (cd "$dir" && python3 "$HERE/call_accuracy.py" --bin "$BIN" --truth "$TRUTH" -C . \
     --skern-options "$opts" --cc-flags "$flags" "$@") || true
  (cd "$dir" && python3 "$HERE/speed.py" --bin "$BIN" project -C . \
     --skern-options "$opts" --cc-flags "$flags" "$@")
}
# shellcheck disable=SC2086 # the file lists are words
project "Lua 5.4" "$LUA" "-i$WORK/luainc -dLUA_COMPAT_5_3 -dLUA_USE_LINUX" \
  "-DLUA_COMPAT_5_3 -DLUA_USE_LINUX -I$WORK/luainc" $LUA_FILES
# shellcheck disable=SC2086
project "zlib" "$ZLIB" "-dHAVE_UNISTD_H -dHAVE_STDARG_H -d_LARGEFILE64_SOURCE=1" \
  "-DHAVE_UNISTD_H -DHAVE_STDARG_H -D_LARGEFILE64_SOURCE=1" $ZLIB_FILES
echo "== generated declarations"
python3 "$HERE/speed.py" --bin "$BIN" generated
