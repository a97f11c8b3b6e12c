#!/usr/bin/env bash
# Builds Toskavelin and starts it. Without a display it runs on a virtual one (Xvfb).
# Arguments are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] && generator=()
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target toskavelin
if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/toskavelin "$@"
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/toskavelin "$@"
fi
