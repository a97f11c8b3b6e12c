#!/usr/bin/env bash
# Builds one fuzzing target, tests/fuzz/<name>/ (its own small clang project), into
# build-fuzz-<name>/ and runs it for 60 s on the seeds of its corpus/ (the corpus it grows stays in
# the build folder). Exits non-zero when the fuzzer finds a crash, a sanitizer report, a toolkit
# assert or a broken promise of the code under test; the input is kept in the build folder.
#   tests/fuzz/run.sh <name> [libFuzzer options...]
# The build takes TOSKAVELIN_JOBS parallel jobs (as scripts/test.sh does), else one per core.
set -euo pipefail
name=$1
shift
cd "$(dirname "$0")/../.."
dir=build-fuzz-$name
options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
if [ ! -f "$dir/CMakeCache.txt" ]; then
  command -v ninja >/dev/null && options+=(-G Ninja)
  command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "tests/fuzz/$name" -B "$dir" "${options[@]}" >/dev/null
cmake --build "$dir" -j "${TOSKAVELIN_JOBS:-$(nproc)}"
mkdir -p "$dir/corpus"
cp "tests/fuzz/$name/corpus/"* "$dir/corpus/"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
rc=0
"$dir/fuzz_$name" -max_total_time=60 -timeout=10 -artifact_prefix="$dir/" "$@" "$dir/corpus" \
  >"$dir/fuzz.log" 2>&1 || rc=$?
if [ $rc -ne 0 ]; then
  tail -60 "$dir/fuzz.log"
  echo "fuzzing of $name found a problem (exit $rc); the input is in $dir/"
  exit $rc
fi
tail -1 "$dir/fuzz.log"
