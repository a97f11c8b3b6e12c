#!/usr/bin/env bash
# hotkey-windows.sh PROGRAM HOME SECONDS KEYS
# Starts PROGRAM on a virtual screen of its own (Xvfb and openbox) with a fresh HOME, waits
# (at most SECONDS) for its start-up to complete and quits it, so that a first start writes
# its settings. The settings file in HOME
# must then name the hotkeys: the caller's file "hotkeys.ini" in HOME is appended to it. The
# program starts again; once it has started it prints "visible TITLES" (the titles of the program's
# mapped windows up to their " .:. ", sorted, each followed by ";"), then twice presses KEYS
# (xdotool key) and prints the titles again once they changed and settled (at most SECONDS). Last the program is quit with
# TERM and "status N" gives its exit status.
set -u
program=$1; home=$2; secs=$3; keys=$4
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
read -r _ xpid <&3
read -r number <&3
export DISPLAY=:$number
opid=; app=
cleanup() { [ -n "$app" ] && kill -KILL $app 2>/dev/null; kill $opid 2>/dev/null; kill $xpid 2>/dev/null; wait 2>/dev/null; }
trap cleanup EXIT
for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 & opid=$!
sleep 0.5
mkdir -p "$home/tmp" "$home/.config"
unset XDG_RUNTIME_DIR
export HOME=$home TMPDIR=$home/tmp

quit() {
  kill -TERM $app 2>/dev/null
  for i in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
  kill -KILL $app 2>/dev/null
  wait $app; echo "status $?"; app=
}
visible() {
  titles=$(for w in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
    xprop -id "$w" WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\) \.:\. .*/\1/p'
  done | sort -u | tr '\n' ';')
  echo "visible $titles"
}
log=$home/.config/.furmxrccyz1/furmxrccyz1.log
started() {
  for i in $(seq $((secs * 10))); do grep -q "Start-up completed" "$log" 2>/dev/null && break; sleep 0.1; done
  sleep 1
}

"$program" --debug >"$home/program.out" 2>&1 & app=$!
started
quit
cat "$home/hotkeys.ini" >>"$home/.config/.furmxrccyz1/furmxrccyz1.ini"
: >"$log"
"$program" --debug >>"$home/program.out" 2>&1 & app=$!
started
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
quit
