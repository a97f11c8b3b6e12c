#!/usr/bin/env bash
# Takes the dialog tests' pictures in a light and a dark theme, to look at: every message-box
# style (information, warning, error, questions with two, three and four choices, with and
# without "Don't ask again"), the small controls, the calendar list and the editor field
# customising dialog. Each test run saves what the screen shows of its windows.
#   scripts/dialog-shots.sh [OUT]     default /tmp/toskavelin-dialog-shots; build/bin/test_dialogs
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-/tmp/toskavelin-dialog-shots}")
tests=$(realpath build/bin/test_dialogs)
for theme in Adwaita Adwaita:dark; do
  folder="$out/${theme/:/-}"
  mkdir -p "$folder"
  GTK_THEME=$theme TOSKAVELIN_SHOT_DIR=$folder timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'openbox --sm-disable >/dev/null 2>&1 & "$0" --gtest_brief=1; rc=$?; kill %1 2>/dev/null; exit $rc' "$tests"
  echo "$folder: $(ls "$folder" | wc -l) pictures"
done
