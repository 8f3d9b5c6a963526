# libFuzzer targets, built with clang and run briefly over their seed corpora.
# A longer run by hand: build/fuzz/bin/<target> -max_total_time=600 <corpus>
fuzz_stage() {
  local dir="$ROOT/build/fuzz"
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTT_FUZZ=ON -DTT_TESTS=OFF || return 1
  cmake --build "$dir" -j "$JOBS" --target fuzz_all || return 1
  local ok=0 any=0
  for target in "$dir"/bin/fuzz_*; do
    [ -x "$target" ] || continue
    any=1
    local name corpus work
    name=$(basename "$target")
    corpus="$ROOT/tests/fuzz/corpus/${name#fuzz_}"
    work="$dir/corpus-$name"
    rm -rf "$work"; mkdir -p "$work"
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    echo "fuzzing $name for ${FUZZ_SECONDS:-20} s"
    # An UndefinedBehaviorSanitizer report stops the target and fails it.
    if UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}" "$target" -max_total_time="${FUZZ_SECONDS:-20}" -timeout=10 -rss_limit_mb=2048 \
         -artifact_prefix="$dir/$name-" \
         "$work" >"$dir/$name.log" 2>&1; then
      TOTAL_PASSED=$((TOTAL_PASSED + 1))
    else
      tail -40 "$dir/$name.log"
      TOTAL_FAILED=$((TOTAL_FAILED + 1))
      ok=1
    fi
  done
  [ $any = 1 ] || echo "no fuzz targets yet"
  return $ok
}
fuzz_stage
