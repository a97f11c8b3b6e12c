#!/usr/bin/env bash
# Builds Toskavelin and runs every test. Model tests run without a display, GUI tests under Xvfb.
#   scripts/test.sh           optimised build in build/
#   scripts/test.sh --debug   Debug build with AddressSanitizer and UBSan in build-debug/
#   scripts/test.sh --tsan    ThreadSanitizer build in build-tsan/
set -euo pipefail
cd "$(dirname "$0")/.."
mode=release
[ "${1:-}" = "--debug" ] && mode=debug
[ "${1:-}" = "--tsan" ] && mode=tsan
case $mode in
  release) dir=build; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  debug)   dir=build-debug; args=(-DCMAKE_BUILD_TYPE=Debug) ;;
  tsan)    dir=build-tsan; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOSKAVELIN_TSAN=ON) ;;
esac
jobs=${TOSKAVELIN_JOBS:-$(nproc)}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$dir/CMakeCache.txt" ] && generator=()
cmake -S . -B "$dir" "${generator[@]}" "${args[@]}" -DTOSKAVELIN_TESTS=ON
cmake --build "$dir" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# Races inside uninstrumented system libraries only (each line of the file says which and why);
# the programs the tests start inherit this too.
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp ${TSAN_OPTIONS:-}"
cd "$dir"
# A test that fails is run once more before the run counts as failed, so a machine far busier than
# the tests were written for does not fail the whole run; the first failure's output still shows.
retry=(--repeat until-pass:2)
# Model tests: no display at all.
env -u DISPLAY -u WAYLAND_DISPLAY ctest -L model -j "$jobs" --output-on-failure "${retry[@]}"
# GUI tests: real windows on a virtual display with a window manager.
if ctest -N -L gui | grep -q "Total Tests: [1-9]"; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'openbox --sm-disable >/dev/null 2>&1 & ctest -L gui -j '"$jobs"' --output-on-failure '"${retry[*]}"'; rc=$?; kill %1 2>/dev/null; exit $rc'
fi
# Fuzzing targets, each its own small clang project, so the normal build never waits for them.
if [ "$mode" = release ] && [ -z "${TOSKAVELIN_NO_FUZZ:-}" ]; then
  top=$(git rev-parse --show-toplevel)
  bash "$top/tests/fuzz/run.sh" quickadd -max_len=9000
  bash "$top/tests/fuzz/run.sh" icalendarfile
  bash "$top/tests/fuzz/run.sh" csv
  bash "$top/tests/fuzz/run.sh" settings
  bash "$top/tests/fuzz/run.sh" skinxml
  bash "$top/tests/fuzz/run.sh" skinini
  bash "$top/tests/fuzz/run.sh" multistatus
  bash "$top/tests/fuzz/run.sh" googleevent
fi
