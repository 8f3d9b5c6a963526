# The native build, as users build it, and its whole test suite.
configure_and_build "$ROOT/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
run_ctest "$ROOT/build/native"
