# Sourced by the scripts that run the built program on a virtual screen of its own.
#   own_desktop WxH      starts Xvfb of that size and openbox and exports DISPLAY; whatever was
#                        started (also what is put in $helpers) ends when the script does
#   start_program P H    starts program P with debug logging and a fresh home H (its settings
#                        under .config), its output in H/program.out
#   wait_started SECS    waits (at most SECS) for the start-up to complete, and a second more
#   quit_program         quits it with TERM (KILL after ten seconds) and prints "status N"
app=; helpers=; xpid=; opid=
own_desktop() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 "$1x24" -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
  read -r _ xpid <&3
  read -r number <&3
  export DISPLAY=:$number
  trap '[ -n "$app" ] && kill -KILL $app 2>/dev/null; kill $helpers $opid $xpid 2>/dev/null; wait 2>/dev/null' EXIT
  for i in $(seq 50); do timeout 5 xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox --sm-disable >/dev/null 2>&1 & opid=$!
  # The window manager is there once it names its check window on the root.
  for i in $(seq 100); do timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
}
start_program() {
  mkdir -p "$2/tmp" "$2/.config"
  unset XDG_RUNTIME_DIR
  export HOME=$2 TMPDIR=$2/tmp
  log=$2/.config/.furmxrccyz1/furmxrccyz1.log
  [ -f "$log" ] && : >"$log"
  "$1" --debug >>"$2/program.out" 2>&1 & app=$!
}
wait_started() {
  for i in $(seq $(($1 * 10))); do grep -q "Start-up completed" "$log" 2>/dev/null && break; sleep 0.1; done
  sleep 1
}
quit_program() {
  kill -TERM $app 2>/dev/null
  for i in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
  kill -KILL $app 2>/dev/null
  wait $app; echo "status $?"; app=
}
