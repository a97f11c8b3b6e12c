#!/usr/bin/env bash
# tray-screen.sh PROGRAM HOME SECONDS PICTURE
# Starts PROGRAM on a virtual screen of its own (Xvfb, openbox and trayer, a system tray of
# 200 x 26 pixels in the screen's bottom-left corner) with a fresh HOME, waits (at most SECONDS)
# for its start-up to complete and a second more, saves the screen as PICTURE and prints
# "tray x y width height" (the tray's place on the screen) and "day N" (the day of the month
# when the picture was taken). Last the program is quit with TERM and "status N" gives its exit
# status.
set -u
program=$1; home=$2; secs=$3; picture=$4
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
read -r _ xpid <&3
read -r number <&3
export DISPLAY=:$number
opid=; tpid=; app=
cleanup() { [ -n "$app" ] && kill -KILL $app 2>/dev/null; kill $tpid $opid 2>/dev/null; kill $xpid 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 & opid=$!
trayer --edge bottom --align left --widthtype pixel --width 200 --height 26 --SetDockType false \
  --expand false >/dev/null 2>&1 & tpid=$!
for i in $(seq 50); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
mkdir -p "$home/tmp" "$home/.config"
unset XDG_RUNTIME_DIR
export HOME=$home TMPDIR=$home/tmp
log=$home/.config/.furmxrccyz1/furmxrccyz1.log
"$program" --debug >"$home/program.out" 2>&1 & app=$!
for i in $(seq $((secs * 10))); do grep -q "Start-up completed" "$log" 2>/dev/null && break; sleep 0.1; done
sleep 1
import -window root "$picture"
echo "day $(date +%-d)"
for w in $(xdotool search --class trayer 2>/dev/null); do
  info=$(xwininfo -id "$w")
  [ "$(sed -n 's/.*Map State: *//p' <<<"$info")" = IsViewable ] || continue
  echo "tray $(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info") $(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")" \
       "$(sed -n 's/.*Width: *//p' <<<"$info") $(sed -n 's/.*Height: *//p' <<<"$info")"
done
kill -TERM $app 2>/dev/null
for i in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
kill -KILL $app 2>/dev/null
wait $app; echo "status $?"; app=
