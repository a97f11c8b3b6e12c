#!/usr/bin/env bash
# Makes the README's pictures of the two default skins: docs/Vevavo4.png (light, in the light
# desktop theme, with a compositor) and docs/Zorerararid.png (dark, in the dark theme, without one). Each is the built program
# started on a fresh home whose calendar holds 300 generated items (../shared/tools/
# gen-calendar.py beside the repository, else our tests/support/gen-items.py), on a virtual
# 1024 x 768 screen, with the clock standing at 21 December 2026, 14:00 in Helsinki
# (faketime), cut to the windows it shows.
#   scripts/screenshots.sh [PROGRAM]     default build/bin/toskavelin
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/bin/toskavelin}")
gen=
for candidate in ../shared/tools/gen-calendar.py ../../shared/tools/gen-calendar.py tests/support/gen-items.py; do
  [ -f "$candidate" ] && gen=$candidate && break
done
preload=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$preload" ] || { echo "libfaketime not found: install Debian's faketime" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$gen" 300 "$work/calendar.ics"
# The program under a stopped calendar clock; its pid stays the program's own.
cat >"$work/program" <<WRAPPER
#!/bin/sh
TZ=Europe/Helsinki DONT_FAKE_MONOTONIC=1 LD_PRELOAD=$preload FAKETIME="@2026-12-21 14:00:00" exec "$program" "\$@"
WRAPPER
chmod +x "$work/program"
mkdir -p docs
for shot in "Vevavo4 1 Adwaita" "Zorerararid 0 Adwaita:dark"; do
  read -r skin compositor theme <<<"$shot"
  # A first start takes the skin of the desktop's theme.
  listing=$(GTK_THEME=$theme SCREENSHOT="$work/$skin.png" bash tests/Shell/first-start-windows.sh "$work/program" "$work/home-$skin" \
            "$work/calendar.ics" 1024x768 96 "$compositor" 10)
  # The box around every window, with a margin of 16 pixels, inside the screen.
  box=$(awk '$1 == "window" { if (n++ == 0 || $2 < l) l = $2; if ($3 < t || n == 1) t = $3;
                              if ($2 + $4 > r) r = $2 + $4; if ($3 + $5 > b) b = $3 + $5 }
             END { l = l < 16 ? 0 : l - 16; t = t < 16 ? 0 : t - 16; r = r + 16 > 1024 ? 1024 : r + 16;
                   b = b + 16 > 768 ? 768 : b + 16; printf "%dx%d+%d+%d", r - l, b - t, l, t }' <<<"$listing")
  convert "$work/$skin.png" -crop "$box" +repage "docs/$skin.png"
  echo "docs/$skin.png: $(identify -format '%wx%h' "docs/$skin.png"), windows: $(grep -c '^window' <<<"$listing")"
done
