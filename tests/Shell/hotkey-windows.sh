#!/usr/bin/env bash
# hotkey-windows.sh PROGRAM HOME SECONDS KEYS
# Starts PROGRAM on a virtual screen of its own (own-desktop.sh) with a fresh HOME until its
# start-up completes (at most SECONDS), so that a first start writes its settings, and appends
# the caller's file HOME/hotkeys.ini to that settings file. The program starts again; once it
# has, the script prints "visible TITLES" (the titles of the program's mapped windows up to
# their " .:. ", sorted, each followed by ";"), then twice presses KEYS (xdotool key) and prints
# the titles again once they changed and settled (at most SECONDS). Last the program is quit
# and "status N" gives its exit status.
set -u
program=$1; home=$2; secs=$3; keys=$4
. "$(dirname "$0")/own-desktop.sh"
own_desktop 1280x1024

visible() {
  titles=$(for w in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
    xprop -id "$w" WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\) \.:\. .*/\1/p'
  done | sort -u | tr '\n' ';')
  echo "visible $titles"
}
start_program "$program" "$home"
wait_started "$secs"
quit_program
cat "$home/hotkeys.ini" >>"$home/.config/.furmxrccyz1/furmxrccyz1.ini"
start_program "$program" "$home"
wait_started "$secs"
before=$(visible); echo "$before"
for press in 1 2; do
  xdotool key $keys
  last=$before
  for i in $(seq $((secs * 4))); do
    sleep 0.25
    now=$(visible)
    [ "$now" != "$before" ] && [ "$now" = "$last" ] && break
    last=$now
  done
  before=$now; echo "$now"
done
quit_program
