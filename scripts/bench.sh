#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ and runs them: the full-window blits, the week schedule, then the store on
# generated calendars of 1,000, 10,000 and 100,000 items (written once into
# build-bench/bench-data/), then the program's start on the 10,000-item calendar and its month
# change at 10,000 and 100,000 items (under the display, or a virtual one without it). Extra
# arguments go to Google Benchmark (to every program), e.g. --benchmark_filter=MonthView.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-bench
generator=()
command -v ninja >/dev/null && [ ! -f "$dir/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOSKAVELIN_BENCH=ON -DTOSKAVELIN_TESTS=OFF
cmake --build "$dir" -j "$(nproc)" --target bench_store bench_blit bench_schedule bench_hostile bench_manager bench_start bench_monthchange
data=$dir/bench-data
# The calendars come from the shared generator beside the repository when it is there (one
# folder further up from a worktree; the figures so far were measured on its files), else from
# our own tests/support/gen-items.py; TOSKAVELIN_GEN_CALENDAR names another generator.
gen=${TOSKAVELIN_GEN_CALENDAR:-}
for candidate in ../shared/tools/gen-calendar.py ../../shared/tools/gen-calendar.py tests/support/gen-items.py; do
  [ -z "$gen" ] && [ -f "$candidate" ] && gen=$candidate
done
mkdir -p "$data"
for n in 1000 10000 100000; do
  [ -s "$data/calendar-$n.ics" ] || /usr/bin/python3 "$gen" "$n" "$data/calendar-$n.ics"
done
# One core each; the blits need no display.
env -u DISPLAY taskset -c 0 "$dir/bin/bench_blit" "$@"
# The zone the calendars were made around.
TZ=Europe/Helsinki taskset -c 0 "$dir/bin/bench_store" --data="$data" "$@"
# The week schedule over 10,000 items, the redraws over a hostile calendar and the manager's
# list at 10,000 and 100,000 items draw into windows or bitmaps of the toolkit, which want a
# display, as the start does.
if [ -n "${DISPLAY:-}" ]; then
  TZ=Europe/Helsinki taskset -c 0 "$dir/bin/bench_schedule" "$@"
  "$dir/bin/bench_hostile" "$@"
  TZ=Europe/Helsinki taskset -c 0 "$dir/bin/bench_manager" "$@"
else
  TZ=Europe/Helsinki xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" taskset -c 0 "$dir/bin/bench_schedule" "$@"
  xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$dir/bin/bench_hostile" "$@"
  TZ=Europe/Helsinki xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" taskset -c 0 "$dir/bin/bench_manager" "$@"
fi
# The start and the month change run the program itself, with all its threads (no taskset).
both='start=$1; month=$2; data=$3; shift 3; "$start" --data="$data" "$@" && "$month" --data="$data" "$@"'
run=(bash -c "$both" _ "$dir/bin/bench_start" "$dir/bin/bench_monthchange" "$data" "$@")
if [ -n "${DISPLAY:-}" ]; then
  exec "${run[@]}"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "${run[@]}"
