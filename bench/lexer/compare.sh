#!/bin/sh
# Tokenizer throughput next to the C preprocessor on the same generated file.
#   bench/lexer/compare.sh [build dir]   (a tree configured with -DTT_BENCH=ON)
set -e
build=$(cd "${1:-build/bench}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bin/bench_lexer"
file="$work/lexer_bench_input.c"
size=$(stat -c %s "$file")
for tool in "gcc -fsyntax-only -E" "cpp"; do
  start=$(date +%s.%N)
  $tool "$file" >/dev/null
  end=$(date +%s.%N)
  echo "$tool: $(echo "$size $start $end" | awk '{printf "%.3f s, %.1f MB/s", $3-$2, $1/1048576/($3-$2)}')"
done
