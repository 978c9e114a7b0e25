#!/usr/bin/env bash
# The real program read through the AT-SPI accessibility bus of a session bus of its own: a
# script reads the main menu, presses Exit and gets its reply at once, answers the question,
# presses Tests and reads the Tests screen.
# Usage: screen_reader.sh path/to/pelorin
set -euo pipefail

if [ -z "${PELORIN_OWN_SESSION_BUS:-}" ]; then
    exec env PELORIN_OWN_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi

program=$(realpath "$1")
check="screen reader"
shot=/tmp/pelorin-screen-reader-failure.png
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/x_session.sh"
start_x_session

# Straight to the Tests screen, without the figure chooser.
skip_figure_chooser

# Qt speaks to the bus whether or not a screen reader has asked it to.
(cd "$work/cwd" && exec "${run_env[@]}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program") \
    >"$work/app.log" 2>&1 &
app_pid=$!
x /usr/bin/python3 "$here/screen_reader.py" || fail "see above"
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
