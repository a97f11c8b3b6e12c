#!/usr/bin/env bash
# dialogs-over-alarm.sh PROGRAM HOME ITEMS WxH
# Starts PROGRAM on a virtual screen of its own (Xvfb WxH and openbox) with a fresh HOME whose
# default calendar holds ITEMS generated items (tests/support/gen-items.py) and three events of
# the last hour whose alarms were missed, and waits for the alarm window. Then
# it opens the options, a new event's editor and the manager one after another, each as its
# script function opens it, and closes each with Escape. For each it prints:
#   open NAME            once the dialog is mapped
#   window ID x y w h T  every mapped window of the program from the bottom of the stack to its top
#   closed NAME          once it is gone again
#   above 0|1            whether the alarm window asks to be kept above the others
# "alarm 0" and the program's output instead when the alarm window never came.
set -u
program=$1; home=$2; items=$3; size=$4
here=$(dirname "$0")
. "$here/../Shell/own-desktop.sh"
mkdir -p "$home/.config/.furmxrccyz1"
ics=$home/.config/.furmxrccyz1/Default.ics
python3 "$here/../support/gen-items.py" "$items" "$ics" || exit 1
python3 - "$ics" <<'MISSED'
import datetime, sys
path = sys.argv[1]
now = datetime.datetime.now(datetime.timezone.utc)
stamp = lambda t: t.strftime("%Y%m%dT%H%M%SZ")
extra = ""
for i, (minutes, summary) in enumerate([(50, "Budget review with the finance team"),
                                        (35, "Call the plumber about the kitchen sink"),
                                        (20, "Quarterly planning with design and support")]):
    start = now - datetime.timedelta(minutes=minutes)
    extra += ("BEGIN:VEVENT\r\nUID:missed-%d\r\nDTSTAMP:%s\r\nSUMMARY:%s\r\nDTSTART:%s\r\nDTEND:%s\r\n"
              "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
              "END:VEVENT\r\n") % (i, stamp(now), summary, stamp(start), stamp(start + datetime.timedelta(hours=1)))
text = open(path, newline="").read()
open(path, "w", newline="").write(text.replace("END:VCALENDAR", extra + "END:VCALENDAR"))
MISSED
own_desktop "$size"
start_program "$program" "$home"

title() { timeout 5 xprop -id "$1" WM_NAME 2>/dev/null | sed -n 's/.*= "\(.*\)"/\1/p'; }
# The program's mapped windows from the bottom of the stack to its top, as the window manager
# stacks them.
stack() {
  for w in $(timeout 5 xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*#//; s/,/ /g'); do
    info=$(timeout 5 xwininfo -id "$w" 2>/dev/null) || continue
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    timeout 5 xprop -id "$w" _NET_WM_PID 2>/dev/null | grep -q "= $app\$" || continue
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/.*Width: *//p' <<<"$info")
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    echo "window $w $x $y $width $height $(title "$w")"
  done
}
find_window() {   # title prefix -> id
  stack | awk -v t="$1" 'index($0, " " t " .:. ") { print $2 }' | tail -1
}
wait_for() {   # title prefix, seconds; waits for the window and prints its id
  local id=
  for i in $(seq $(($2 * 5))); do id=$(find_window "$1"); [ -n "$id" ] && break; sleep 0.2; done
  echo "$id"
}
alarm=$(wait_for Alarm 90)
if [ -z "$alarm" ]; then
  echo "alarm 0"; head -20 "$home/program.out"; quit_program; exit 0
fi
# The window manager has placed and stacked it.
sleep 1
for dialog in "Options:Toskavelin_OpenDialog(\"Options\")" "Event:Global_ShowEventDialog()" \
              "Manager:Toskavelin_OpenDialog(\"Manager\")"; do
  name=${dialog%%:*}
  "$program" -e "${dialog#*:}" >>"$home/program.out" 2>&1
  id=$(wait_for "$name" 60)
  [ -z "$id" ] && { echo "missing $name"; continue; }
  # What the window manager does on the map (placing, stacking, focus) takes a moment.
  for i in $(seq 50); do
    timeout 5 xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -q "$(printf '0x%x' "$id")" && break; sleep 0.2
  done
  sleep 1
  echo "open $name"
  stack
  timeout 5 xdotool windowactivate --sync "$id" key Escape 2>/dev/null
  for i in $(seq 100); do [ -z "$(find_window "$name")" ] && break; sleep 0.2; done
  sleep 1
  echo "closed $name"
  timeout 5 xprop -id "$alarm" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE && echo "above 1" || echo "above 0"
done
quit_program
