#!/usr/bin/env bash
# Takes the screenshots the AppStream metadata shows (packaging/screenshots/): the main menu and
# the Tests screen, on a screen scaled to 200 %, under Xvfb with the fonts of a fresh Debian.
# Usage: bash tools/take_screenshots.sh path/to/pelorin [folder]
#   PELORIN_SHOT_DISPLAY picks the X display (default :92).
set -euo pipefail

program=$(realpath "$1")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${2:-$root/packaging/screenshots}")
check="screenshots"
display=${PELORIN_SHOT_DISPLAY:-:92}
shot=/tmp/pelorin-screenshots-failure.png
scale=2
source "$root/tests/smoke/x_session.sh"
source "$root/tests/smoke/screens.sh"
start_x_session
mkdir -p "$out"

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

shown() {
    wait_for_screen "$@"
    sleep 1 # its first paint
}

shown 'Pelorin ' 1168x912 "main menu"
take main-menu.png

click_control 3885 3390 855 435 # Tests
shown 'Pelorin - Figure' 634x666 "figure chooser"
click_control 1755 2040 1035 1080 # the whole table
shown 'Pelorin - Tests' 588x914 "Tests screen"
take tests.png
