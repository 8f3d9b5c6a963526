# The 32-bit half of the bridge: the unit and end-to-end tests of the i386
# tree (platform layer, com32x64, parabrig) that the native tree builds
# beside itself in build/native/bridge32. Without a native tree, the i386
# tree is built on its own.
bridge32_stage() {
  local dir="$ROOT/build/native/bridge32"
  if [ ! -f "$dir/CTestTestfile.cmake" ]; then
    dir="$ROOT/build/bridge32"
    configure_and_build "$dir" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i386.cmake" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTT_SKERN=OFF -DTT_DOWNLOAD=OFF -DTT_BENCH=OFF \
      -DTT_BRIDGE32=OFF -DTT_GTEST_FROM_SOURCE=ON || return 1
  fi
  run_ctest "$dir"
}
bridge32_stage
