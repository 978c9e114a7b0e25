#!/usr/bin/env bash
# Takes the screenshots the AppStream metadata shows (packaging/screenshots/): the main menu and
# the Tests screen, on a screen scaled to 200 %, under Xvfb with the fonts of a fresh Debian.
# Usage: bash tools/take_screenshots.sh path/to/pelorin [folder]
#   PELORIN_SHOT_DISPLAY picks the X display (default :90).
set -euo pipefail

program=$(realpath "$1")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${2:-$root/packaging/screenshots}")
check="screenshots"
display=${PELORIN_SHOT_DISPLAY:-:92}
shot=/tmp/pelorin-screenshots-failure.png
source "$root/tests/smoke/x_session.sh"
start_x_session
mkdir -p "$out"

scale=2

# Waits for a visible window titled exactly $1; sets win, win_x, win_y (its client area).
wait_for() {
    win=""
    for _ in $(seq 100); do
        win=$(x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || fail "no window '$1'"
    sleep 1 # its first paint
    local info
    info=$(x xwininfo -id "$win")
    win_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    win_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
}

# Clicks the middle of a control given in twips (Left, Top, Width, Height) of the window.
click_twips() {
    local cx=$((($1 + $3 / 2) * scale / 15)) cy=$((($2 + $4 / 2) * scale / 15))
    x xdotool mousemove $((win_x + cx)) $((win_y + cy)) click 1
}

# The pointer rests away from every button, so none is lit.
park_pointer() { x xdotool mousemove $((win_x + 5)) $((win_y + 5)); }

take() {
    park_pointer
    sleep 0.5
    x import -window "$win" "$work/$1"
    # No metadata: the same screen gives the same file.
    convert "$work/$1" -strip "$out/$1"
    echo "screenshots: $out/$1"
}

(cd "$work/cwd" && exec "${run_env[@]}" QT_SCALE_FACTOR=$scale "$program") >"$work/app.log" 2>&1 &
app_pid=$!

wait_for 'Pelorin '
take main-menu.png

click_twips 3885 3390 855 435 # Tests
wait_for 'Pelorin - Figure'
click_twips 1755 2040 1035 1080 # the whole table
wait_for 'Pelorin - Tests'
take tests.png
