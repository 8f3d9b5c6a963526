#!/bin/sh
# Times the whole chain (skern -> skern1 -> skern2) and skern1 alone on a
# generated C project, next to gcc -fsyntax-only on the same module, and
# prints lines per second and peak memory (maximum resident set) of each.
#
#   bench/pipeline/run.sh [build dir] [functions]
#
# The build dir defaults to build/native (any tree with skern, skern1 and
# skern2 in bin/); functions (default 40000) sets the size of the module:
# about 8 lines per function plus a header of 2000 lines read by it.
set -e
build=$(cd "${1:-build/native}" && pwd)
functions=${2:-40000}
bin="$build/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir tmp

# The header: macros and declarations; the module: functions that use them.
awk 'BEGIN {
  print "#ifndef BENCH_H\n#define BENCH_H"
  for (i = 0; i < 999; i++) printf "#define LIMIT_%d (%d + 1)\nint helper_%d(int a, int b);\n", i, i, i
  print "#endif"
}' > bench.h
awk -v n="$functions" 'BEGIN {
  print "#include \"bench.h\""
  for (i = 0; i < n; i++) {
    printf "static int counter_%d;\n", i
    printf "int work_%d(int x)\n{\n", i
    printf "    int y = x * LIMIT_%d;\n", i % 999
    printf "    counter_%d = counter_%d + helper_%d(y, x);\n", i, i, i % 999
    printf "    return y > 10 ? counter_%d : 0;\n}\n\n", i
  }
}' > bench.c
lines=$(cat bench.c bench.h | wc -l)

export PATH="$bin:$PATH" TMP="$work/tmp"
unset SKERN TALMOND INCLUDE
measure() {  # label, then the command
  label=$1
  shift
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    read -r secs kb <<EOT
$(tail -n 1 "$work/time.txt")
EOT
  else
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    secs=$(echo "$start $end" | awk '{print $2 - $1}')
    kb=0
  fi
  awk -v label="$label" -v lines="$lines" -v secs="$secs" -v kb="$kb" 'BEGIN {
    s = secs > 0 ? secs : 0.001
    printf "%-22s %9d lines %7.2f s %10.0f lines/s %8.1f MB peak\n", label, lines, secs, lines / s, kb / 1024 }'
}

measure "skern (whole chain)" skern bench.c
[ -f bench.lst ] || echo "note: the chain wrote no listing" >&2
measure "skern1 alone" skern1 -qview=records.tmp bench.c
measure "gcc -fsyntax-only" gcc -fsyntax-only bench.c
