#!/usr/bin/env bash
# Takes the screenshots the AppStream metadata shows (packaging/screenshots/): the main menu and
# the Tests screen, on a screen scaled to 150 %, under Xvfb with the fonts of a fresh Debian.
# The screens are small fixed windows, so each is set, with a shadow, on a 1600x900 (16:9)
# backdrop drawn here: within what software centres show (at least 624 wide, at most 1600x900).
# Usage: bash tools/take_screenshots.sh path/to/pelorin [folder]
set -euo pipefail

program=$(realpath "$1")
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(realpath -m "${2:-$root/packaging/screenshots}")
check="screenshots"
shot=/tmp/pelorin-screenshots-failure.png
source "$root/tests/smoke/x_session.sh"
source "$root/tests/smoke/screens.sh"
start_x_session
mkdir -p "$out"

# 150 %: the largest whole screen that fits the backdrop with room around it.
qt_scale=1.5
canvas=1600x900

# A control's centre given in twips, at 150 % (3/2 of a pixel per 15 twips).
click_twips() {
    x xdotool mousemove --sync $((win_x + ($1 + $3 / 2) * 3 / 30)) \
        $((win_y + ($2 + $4 / 2) * 3 / 30)) click 1
}

# The pointer rests away from every button, so none is lit.
park_pointer() { x xdotool mousemove $((win_x + 5)) $((win_y + 5)); }

# A soft two-colour backdrop, the window in its middle with a shadow below it. No metadata and
# no time stamps: the same screen gives the same file.
take() {
    park_pointer
    sleep 0.5
    x import -window "$win" "$work/window.png"
    convert -size "$canvas" gradient:'#fdf6e3-#cfe4f2' \
        \( "$work/window.png" \( +clone -background '#1b2b3a' -shadow 45x14+0+10 \) \
        +swap -background none -layers merge +repage \) \
        -gravity center -geometry +0+4 -composite \
        -depth 8 -strip -define png:exclude-chunks=date,time "$out/$1"
    echo "screenshots: $out/$1 ($(identify -format '%wx%h' "$out/$1"))"
}

(cd "$work/cwd" && exec "${run_env[@]}" QT_SCALE_FACTOR=$qt_scale "$program") \
    >"$work/app.log" 2>&1 &
app_pid=$!

shown() {
    wait_for_screen "$@"
    sleep 1 # its first paint
}

shown 'Pelorin ' 876x684 "main menu"
take main-menu.png

click_twips 3885 3390 855 435 # Tests
shown 'Pelorin - Figure' 476x500 "figure chooser"
click_twips 1755 2040 1035 1080 # the whole table
shown 'Pelorin - Tests' 441x686 "Tests screen"
take tests.png
