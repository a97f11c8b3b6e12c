#!/usr/bin/env bash
# Builds the quick-add fuzzing target with clang into build-fuzz-quickadd/ and runs it for 60 s
# on the seeds of tests/fuzz/quickadd/corpus (the corpus it grows stays in the build folder).
# Exits non-zero when the fuzzer finds a crash, a sanitizer report, a toolkit assert, a broken
# promise of quick add or an input that takes too long; the input is kept in the build folder.
set -euo pipefail
cd "$(dirname "$0")/../../.."
dir=build-fuzz-quickadd
options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  command -v ninja >/dev/null && options+=(-G Ninja)
  command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S tests/fuzz/quickadd -B "$dir" "${options[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
mkdir -p "$dir/corpus"
cp tests/fuzz/quickadd/corpus/* "$dir/corpus/"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
rc=0
"$dir/fuzz_quickadd" -max_total_time=60 -timeout=10 -max_len=9000 -artifact_prefix="$dir/" "$dir/corpus" \
  >"$dir/fuzz.log" 2>&1 || rc=$?
if [ $rc -ne 0 ]; then
  tail -60 "$dir/fuzz.log"
  echo "quick-add fuzzing found a problem (exit $rc); the input is in $dir/"
  exit $rc
fi
tail -1 "$dir/fuzz.log"
