#!/usr/bin/env bash
# hotkey-windows.sh PROGRAM HOME SECONDS KEYS SHOWN...
# Starts PROGRAM on a virtual screen of its own (own-desktop.sh) with a fresh HOME until its
# start-up completes (at most SECONDS), so that a first start writes its settings, and appends
# the caller's file HOME/hotkeys.ini to that settings file. The program starts again. Each
# SHOWN is a list of the titles of the program's mapped windows as "visible" prints them (each
# up to its " .:. ", sorted, each followed by ";"): the script waits until the windows are the
# first SHOWN (at most SECONDS) and prints "visible TITLES"; then for each further SHOWN it
# presses KEYS (xdotool key), waits likewise for those windows and prints them. The windows
# come one by one, and on a busy machine seconds apart, so a listing that holds still for a
# while is no sign that they are all there. Last the program is quit and "status N" gives its
# exit status.
set -u
program=$1; home=$2; secs=$3; keys=$4
shift 4
. "$(dirname "$0")/own-desktop.sh"
own_desktop 1280x1024

visible() {
  titles=$(for w in $(timeout 20 xdotool search --onlyvisible --pid $app 2>/dev/null); do
    timeout 20 xprop -id "$w" WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\) \.:\. .*/\1/p'
  done | sort -u | tr '\n' ';')
  echo "visible $titles"
}
start_program "$program" "$home"
wait_started "$secs"
quit_program
cat "$home/hotkeys.ini" >>"$home/.config/.furmxrccyz1/furmxrccyz1.ini"
start_program "$program" "$home"
wait_started "$secs"
# Until the windows are the ones given (at most SECONDS); prints the last listing.
wait_visible() {
  for i in $(seq $((secs * 10))); do
    now=$(visible)
    [ "$now" = "visible $1" ] && break
    sleep 0.1
  done
  echo "$now"
}
wait_visible "$1"
shift
for shown in "$@"; do
  timeout 20 xdotool key $keys
  wait_visible "$shown"
done
quit_program
