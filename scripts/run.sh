#!/usr/bin/env bash
# Builds Toskavelin and starts it. Without a display it runs on a virtual one (Xvfb).
# Arguments are passed to the program. The program quits cleanly on SIGTERM or SIGINT (Ctrl+C);
# without a display the signal is passed on to it and the virtual display ends with it.
# TOSKAVELIN_BUILD_DIR selects the build folder (default: build).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${TOSKAVELIN_BUILD_DIR:-build}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f "$dir/CMakeCache.txt" ] && generator=()
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$dir" -j "$(nproc)" --target toskavelin
if [ -n "${DISPLAY:-}" ]; then
  exec "$dir/bin/toskavelin" "$@"
fi

# No display: a virtual one for as long as the program runs.
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$fdfile" ] && break; sleep 0.05; done
if [ ! -s "$fdfile" ]; then
  echo "run.sh: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null || true
  rm -f "$fdfile"
  exit 1
fi
export DISPLAY=":$(head -n1 "$fdfile")"
rm -f "$fdfile"
"$dir/bin/toskavelin" "$@" &
program=$!
trap 'kill -TERM "$program" 2>/dev/null || true' TERM INT
status=0
# wait returns early when a trapped signal arrives; wait again for the program's own end.
while kill -0 "$program" 2>/dev/null; do
  wait "$program" && status=0 || status=$?
done
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
exit "$status"
