#!/usr/bin/env bash
# Reads two real C projects under each compiler profile the build installed
# (Lua 5.4 and zlib, fetched with apt-get source, each with its own flags)
# and prints, per project and profile: the files, the lines of their
# preprocessed text (headers included), the messages of skern1 -p and of
# skern1's whole analysis under the default message set (its exit status
# is the number of messages), the files whose preprocessed text the
# profile's compiler rejects, and the times of skern1 -p and of the whole
# analysis next to the compiler's own -fsyntax-only.
#
#   bench/profiles/run.sh [build dir] [source dir]
#
# The build dir defaults to build/native; the sources are fetched into the
# source dir (default build/bench-sources) once, through
# ../shared/tools/get-sources.sh when it is there (it adds the deb-src
# entries a fresh machine lacks), else apt-get source.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$ROOT/build/native}" && pwd)
src=${2:-$ROOT/build/bench-sources}
bin="$build/bin"
mkdir -p "$src"
src=$(cd "$src" && pwd)

fetch() {
  local tools="$ROOT/../shared/tools/get-sources.sh"
  if [ -x "$tools" ]; then "$tools" "$src" "$@"; else (cd "$src" && apt-get source -qq "$@"); fi
}
if ! ls -d "$src"/lua-5.4.* >/dev/null 2>&1 || ! ls -d "$src"/zlib-*/ >/dev/null 2>&1; then
  fetch lua5.4 zlib >/dev/null
  # The upstream Lua tree (the unpacked Debian one needs a generated header).
  (cd "$src" && tar xzf lua5.4_*.orig.tar.gz)
fi
lua=$(ls -d "$src"/lua-5.4.*/src | head -n 1)
zlib=$(ls -d "$src"/zlib-*/ | head -n 1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# project <name> <dir> <skern1 options> <compiler flags>: every .c file of
# the folder, with the project's flags in each form.
project() {
  local name=$1 dir=$2
  local -a options flags
  read -r -a options <<<"$3"
  read -r -a flags <<<"$4"
  for p in gcc gcc-m32 clang; do
    local profile="$bin/profile-$p.lnt" cc=gcc cflags=()
    [ -f "$profile" ] || continue
    [ "$p" = clang ] && cc=clang
    [ "$p" = gcc-m32 ] && cflags=(-m32)
    local files=0 lines=0 messages=0 analysis=0 rejected=0 t_skern=0 t_full=0 t_cc=0 st
    for f in "$dir"/*.c; do
      files=$((files + 1))
      local out="$work/$(basename "$f").i"
      local s e
      s=$(date +%s.%N)
      st=0
      "$bin/skern1" "-qview=$work/rec.tmp" -p "$profile" "${options[@]}" "-ot($out)" "$f" \
          >"$work/msg.txt" 2>&1 || st=$?
      e=$(date +%s.%N)
      t_skern=$(awk -v a="$t_skern" -v s="$s" -v e="$e" 'BEGIN { print a + e - s }')
      if [ "$st" != 0 ]; then
        messages=$((messages + st))
        echo "  $p: skern1 -p messages for $(basename "$f"):" >&2
        grep 'U38/' "$work/msg.txt" | head -n 5 >&2
      fi
      s=$(date +%s.%N)
      st=0
      "$bin/skern1" "-qview=$work/rec.tmp" "$profile" "${options[@]}" "$f" >"$work/msg.txt" 2>&1 || st=$?
      e=$(date +%s.%N)
      t_full=$(awk -v a="$t_full" -v s="$s" -v e="$e" 'BEGIN { print a + e - s }')
      if [ "$st" != 0 ]; then
        analysis=$((analysis + st))
        echo "  $p: skern1 messages for $(basename "$f"):" >&2
        grep 'U38/' "$work/msg.txt" | head -n 5 >&2
      fi
      lines=$((lines + $(wc -l < "$out")))
      "$cc" "${cflags[@]}" -fsyntax-only -x c "$out" 2>"$work/cc.txt" || {
        rejected=$((rejected + 1))
        echo "  $p: $cc rejects the text of $(basename "$f"):" >&2
        head -n 5 "$work/cc.txt" >&2
      }
      s=$(date +%s.%N)
      "$cc" "${cflags[@]}" "${flags[@]}" -fsyntax-only "$f" 2>/dev/null || true
      e=$(date +%s.%N)
      t_cc=$(awk -v a="$t_cc" -v s="$s" -v e="$e" 'BEGIN { print a + e - s }')
    done
    awk -v n="$name" -v p="$p" -v f="$files" -v l="$lines" -v m="$messages" -v a="$analysis" \
        -v r="$rejected" -v ts="$t_skern" -v tf="$t_full" -v tc="$t_cc" -v cc="$cc" 'BEGIN {
      printf "%-5s %-8s %3d files %7d lines  messages: %d (-p) %d (analysis)  %d rejected by %s\n", n, p, f, l, m, a, r, cc
      printf "%-5s %-8s skern1 -p %.2f s (%.0f lines/s)  skern1 %.2f s  %s -fsyntax-only %.2f s\n",
        n, p, ts, l / (ts > 0 ? ts : 0.001), tf, cc, tc }'
  done
}

project lua "$lua" "-dLUA_COMPAT_5_3 -dLUA_USE_LINUX -d__STDC_VERSION__=199901L" \
  "-std=gnu99 -DLUA_COMPAT_5_3 -DLUA_USE_LINUX"
project zlib "$zlib" "-dHAVE_UNISTD_H -d_LARGEFILE64_SOURCE=1 -dHAVE_HIDDEN" \
  "-DHAVE_UNISTD_H -D_LARGEFILE64_SOURCE=1 -DHAVE_HIDDEN"
