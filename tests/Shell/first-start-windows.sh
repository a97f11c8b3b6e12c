#!/usr/bin/env bash
# first-start-windows.sh PROGRAM HOME ICS WxH DPI COMPOSITOR SECONDS [WINDOW DX DY]
# Starts PROGRAM on a virtual screen of its own (Xvfb WxH, openbox, and xcompmgr when
# COMPOSITOR is 1; a desktop scaled to DPI / 96) with a fresh HOME whose default calendar file
# is ICS, waits SECONDS and prints "screen W H", "alive 1" ("alive 0" and the start of its
# output when the program ended before) and one line "window x y width height title" per mapped
# window of the program (screen pixels).
# With WINDOW, the pointer then drags the window of that title by DX, DY as a user would, the
# program is asked to redraw everything, and the windows are printed again as "moved ...".
# Last the program is quit with TERM and "status N" gives its exit status. With SCREENSHOT set
# in the environment, a picture of the screen is saved there after the first listing.
set -u
program=$1; home=$2; ics=$3; size=$4; dpi=$5; compositor=$6; secs=$7
drag=${8:-}; dx=${9:-0}; dy=${10:-0}
mkdir -p "$home/.config/.furmxrccyz1"
cp "$ics" "$home/.config/.furmxrccyz1/Default.ics"
exec 3< <(Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
read -r _ xpid <&3
read -r number <&3
export DISPLAY=:$number
opid=; cpid=
cleanup() { kill $cpid $opid 2>/dev/null; kill $xpid 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for i in $(seq 50); do timeout 20 xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 & opid=$!
[ "$compositor" = 1 ] && { xcompmgr >/dev/null 2>&1 & cpid=$!; }
sleep 0.5
# Its own folder for the single-instance lock and socket, so that runs side by side do not meet.
mkdir -p "$home/tmp"
unset XDG_RUNTIME_DIR
export HOME=$home TMPDIR=$home/tmp GDK_DPI_SCALE=$(awk "BEGIN { print $dpi / 96 }")
"$program" >"$home/program.out" 2>&1 & app=$!
sleep "$secs"

windows() {   # prefix
  for w in $(timeout 20 xdotool search --onlyvisible --pid $app 2>/dev/null); do
    info=$(timeout 20 xwininfo -id "$w")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/.*Width: *//p' <<<"$info")
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    title=$(timeout 20 xprop -id "$w" WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p')
    echo "$1 $x $y $width $height $title"
  done
}
echo "screen ${size/x/ }"
if kill -0 $app 2>/dev/null; then echo "alive 1"; else echo "alive 0"; head -20 "$home/program.out"; fi
listing=$(windows window)
echo "$listing"
# SCREENSHOT=file.png keeps a picture of the whole screen as it is now.
[ -n "${SCREENSHOT:-}" ] && timeout 20 import -window root "$SCREENSHOT"
if [ -n "$drag" ]; then
  read -r _ x y _ _ _ < <(grep " $drag \.:\. " <<<"$listing" | head -1)
  if [ -n "${x:-}" ]; then
    # Pressed on the window's title row, away from its buttons, and moved in steps.
    px=$((x + 60)); py=$((y + 24))
    timeout 20 xdotool mousemove $px $py; sleep 0.3
    timeout 20 xdotool mousedown 1; sleep 0.2
    for i in $(seq 1 10); do timeout 20 xdotool mousemove $((px + dx * i / 10)) $((py + dy * i / 10)); sleep 0.05; done
    sleep 0.3; timeout 20 xdotool mouseup 1; sleep 1.5
    "$program" -e "Toskavelin_Redraw(1)" >>"$home/program.out" 2>&1
    sleep 3
    windows moved
  fi
fi
kill -TERM $app 2>/dev/null
for i in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -KILL $app 2>/dev/null
wait $app; echo "status $?"
