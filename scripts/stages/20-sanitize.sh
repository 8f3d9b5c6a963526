# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
configure_and_build "$ROOT/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DTT_SANITIZE=address,undefined &&
run_ctest "$ROOT/build/sanitize"
