# The Windows programs: both MinGW-w64 cross trees, their suites run under
# Wine through CTest's emulator setting. build/win32 holds the 32-bit
# programs (SKERN chain, parabrig and its stand-in library), build/win64 the
# 64-bit ones (download manager, the bridge's test client and host).
# Each tree runs Wine in a prefix of its own under the build folder.

# wine_probe <build-dir> <triple> <bits>: builds a tiny program and fails
# loudly unless Wine really runs it. A Wine without its 32-bit part prints an
# error and still exits 0, so the probe's own output is what counts.
wine_probe() {
  local dir=$1 triple=$2 bits=$3
  local src="$dir/wine_probe.c" exe="$dir/wine_probe.exe" out
  printf '#include <stdio.h>\nint main(void){printf("wine probe %%d-bit ok\\n",(int)(8*sizeof(void*)));return 0;}\n' >"$src"
  "$triple-gcc-posix" -static -O1 -o "$exe" "$src" || return 1
  out=$("$dir/wine-run" "$exe" 2>&1 | tr -d '\r') || true
  if ! grep -qx "wine probe $bits-bit ok" <<<"$out"; then
    echo "error: Wine cannot run $bits-bit Windows programs here:" >&2
    echo "$out" >&2
    return 1
  fi
  echo "wine probe $bits-bit ok"
}

# windows_tree <dir> <toolchain> <triple> <bits> [cmake args...]
windows_tree() {
  local dir=$1 toolchain=$2 triple=$3 bits=$4; shift 4
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$toolchain" "$@" || return 1
  wine_probe "$dir" "$triple" "$bits" || return 1
  cmake --build "$dir" -j "$JOBS" || return 1
  local rc=0
  run_ctest "$dir" --timeout 300 || rc=1
  # Our prefix's server goes with the run; nothing else is touched.
  WINEPREFIX="$dir/wineprefix" wineserver -k 2>/dev/null || true
  # A pruned run keeps no prefix (over a gigabyte each): the next run makes it anew.
  [ "${TT_PRUNE_OBJECTS:-0}" = 1 ] && rm -rf "$dir/wineprefix"
  return $rc
}

windows_stage() {
  local rc=0
  windows_tree "$ROOT/build/win32" toolchain-mingw-i686.cmake i686-w64-mingw32 32 \
    -DTT_DOWNLOAD=OFF || rc=1
  # The bridge's end-to-end tests drive the 32-bit parabrig and stand-in
  # library of build/win32 from the 64-bit client built here. The download
  # chain (druvget, druvdl, the stand-in host) is built and tested here too.
  windows_tree "$ROOT/build/win64" toolchain-mingw-x86_64.cmake x86_64-w64-mingw32 64 \
    -DTT_SKERN=OFF -DTT_DOWNLOAD=ON -DTT_BIN32_DIR="Z:$ROOT/build/win32/bin" || rc=1
  return $rc
}
windows_stage
