#!/usr/bin/env bash
# Builds the fuzzing target of the local calendar file's read path with clang into
# build-fuzz-icalendarfile/ and runs it for 60 s on the seeds of tests/fuzz/icalendarfile/corpus
# (the corpus it grows stays in the build folder). Exits non-zero when the fuzzer finds a crash,
# a sanitizer report or a broken promise of the file reader (an unchanged file must come back
# byte for byte, a changed one must read back); the input is kept in the build folder.
set -euo pipefail
cd "$(dirname "$0")/../../.."
dir=build-fuzz-icalendarfile
options=(-DCMAKE_CXX_COMPILER=clang++)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  command -v ninja >/dev/null && options+=(-G Ninja)
  command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S tests/fuzz/icalendarfile -B "$dir" "${options[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
mkdir -p "$dir/corpus"
cp tests/fuzz/icalendarfile/corpus/* "$dir/corpus/"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
rc=0
"$dir/fuzz_icalendarfile" -max_total_time=60 -timeout=10 -artifact_prefix="$dir/" "$dir/corpus" \
  >"$dir/fuzz.log" 2>&1 || rc=$?
if [ $rc -ne 0 ]; then
  tail -60 "$dir/fuzz.log"
  echo "calendar file fuzzing found a problem (exit $rc); the input is in $dir/"
  exit $rc
fi
tail -1 "$dir/fuzz.log"
