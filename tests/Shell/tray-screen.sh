#!/usr/bin/env bash
# tray-screen.sh PROGRAM HOME SECONDS PICTURE
# Starts PROGRAM on a virtual screen of its own (own-desktop.sh) with trayer, a system tray of
# 200 x 26 pixels in the screen's bottom-left corner, with a fresh HOME, waits (at most SECONDS)
# for its start-up to complete and a second more, saves the screen as PICTURE and prints
# "tray x y width height" (the tray's place on the screen) and "day N" (the day of the month
# when the picture was taken). Last the program is quit with TERM and "status N" gives its exit
# status.
set -u
program=$1; home=$2; secs=$3; picture=$4
. "$(dirname "$0")/own-desktop.sh"
own_desktop 1024x768
trayer --edge bottom --align left --widthtype pixel --width 200 --height 26 --SetDockType false \
  --expand false >/dev/null 2>&1 & helpers=$!
for i in $(seq 50); do timeout 20 xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
start_program "$program" "$home"
wait_started "$secs"
timeout 20 import -window root "$picture"
echo "day $(date +%-d)"
for w in $(timeout 20 xdotool search --class trayer 2>/dev/null); do
  info=$(timeout 20 xwininfo -id "$w")
  [ "$(sed -n 's/.*Map State: *//p' <<<"$info")" = IsViewable ] || continue
  echo "tray $(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
       "$(sed -n 's/.*Width: *//p' <<<"$info") $(sed -n 's/.*Height: *//p' <<<"$info")"
done
quit_program
