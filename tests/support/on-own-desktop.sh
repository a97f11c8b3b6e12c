#!/usr/bin/env bash
# on-own-desktop.sh PROGRAM [ARGS...]
# Runs a test program on a virtual screen of its own (Xvfb 1280x1024 and openbox, see
# tests/Shell/own-desktop.sh), for a test that must see no other test's windows or changes what
# the whole screen shows (its root, a compositor); ends with the program's status. Listing the
# tests needs no screen.
set -u
for arg in "$@"; do
  [[ $arg == --gtest_list_tests* ]] && exec "$@"
done
. "$(dirname "$0")/../Shell/own-desktop.sh"
own_desktop 1280x1024
"$@" & helpers=$!
wait $helpers; status=$?
helpers=
exit $status
