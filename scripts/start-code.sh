#!/usr/bin/env bash
# Writes cmake/StartCode.txt: the code sections of the functions the program runs as it starts
# (until a minute after its items are in the store), a first start and a start after it,
# on a generated calendar of 10,000 items. The linker lays them out together at the front of the
# program's code (cmake/StartCode.cmake).
# Run it after changes that rename or add much of what the start runs; it takes a few minutes.
#   bash scripts/start-code.sh [BUILD_DIR]   (default build; its bin/toskavelin is profiled)
# Needs valgrind (callgrind), Xvfb and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$(realpath "$build/bin/toskavelin")
work=$(mktemp -d /tmp/start-code-XXXXXX)
trap 'kill "${xvfb:-}" 2>/dev/null || true; rm -rf "$work"' EXIT

settings=$work/home/.config/.furmxrccyz1
mkdir -p "$settings" "$work/tmp" "$work/run"
chmod 700 "$work/run"
# The calendar the benchmarks use (scripts/bench.sh): the shared generator beside the repository
# when it is there, else our own.
gen=${TOSKAVELIN_GEN_CALENDAR:-}
for candidate in ../shared/tools/gen-calendar.py ../../shared/tools/gen-calendar.py tests/support/gen-items.py; do
    [ -z "$gen" ] && [ -f "$candidate" ] && gen=$candidate
done
/usr/bin/python3 "$gen" 10000 "$settings/Default.ics" >/dev/null

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "$!"; wait)
read -r xvfb <&3
read -r display <&3

# One run under callgrind until the items are in the store and a minute after, then asked to quit.
profile()
{
    rm -f "$settings/furmxrccyz1.log"
    DISPLAY=:$display HOME=$work/home TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work/run TZ=Europe/Helsinki \
        valgrind --tool=callgrind --demangle=no --dump-instr=no --callgrind-out-file="$1" \
        "$program" --verbose >/dev/null 2>&1 &
    local pid=$!
    for _ in $(seq 600); do
        grep -q "items in the store" "$settings/furmxrccyz1.log" 2>/dev/null && break
        sleep 1
    done
    sleep 60
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 60); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" || true
}
profile "$work/first.out"
profile "$work/second.out"

# Each function with any cost in the program's own object, as the section GCC put it in
# (-ffunction-sections): .text.NAME; a function's cold part NAME.cold in .text.unlikely.NAME;
# static initialisers in .text.startup.NAME; a constructor or destructor that callgrind names
# by its complete-object symbol (C1, D1, also of a template: C1I) lives in the section of the
# base-object one (C2, D2).
{
    for out in "$work/first.out" "$work/second.out"; do
        callgrind_annotate --threshold=100 --inclusive=no "$out" 2>/dev/null |
            grep -F "[$program]" | sed -E 's/^ *[0-9,]+ +\([ 0-9.]+%\) +//; s/ \[\/.*$//; s/^.*://'
    done
} | /usr/bin/python3 -c '
import re, sys
sections = set()
for line in sys.stdin:
    name = re.sub(r"\x27[0-9]+$", "", line.strip())
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.$]*", name):
        continue
    if name.endswith(".cold"):
        sections.add(".text.unlikely." + name[:-5])
    elif name.startswith("_GLOBAL__sub_I") or name == "main":
        sections.add(".text.startup." + name)
    else:
        sections.add(".text." + name)
        base = re.sub(r"([CD])1([EI])", r"\g<1>2\2", name)
        if base != name:
            sections.add(".text." + base)
print("# The code sections of what the program runs as it starts: written by scripts/start-code.sh.")
for section in sorted(sections):
    print(section)
' > cmake/StartCode.txt
echo "cmake/StartCode.txt: $(grep -vc '^#' cmake/StartCode.txt) sections"
