#!/usr/bin/env bash
# A child's double-click on Check in the real window: the marks must stay on the screen, not be
# swept away by a Next. Usage: tests_double_click.sh path/to/pelorin
set -euo pipefail

program=$(realpath "$1")
check="double-click on Check"
shot=/tmp/pelorin-double-click-failure.png
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/screens.sh"
start_x_session

# Straight to the Tests screen, without the figure chooser.
skip_figure_chooser

(cd "$work/cwd" && exec "${run_env[@]}" "$program") >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_screen 'Pelorin ' 584x456 "main menu"
click_control 3885 3390 855 435 # Label1 "Tests"
wait_for_screen 'Pelorin - Tests' 294x457 "Tests screen after Tests"
tests=$win
echo "$check: Tests screen, narrow"

# No product of two factors from 2 to 9 is 1, so every row gets its correct product in red.
for box in "3105 240" "3105 2160" "3105 4080"; do
    # shellcheck disable=SC2086
    click_control $box 1095 1230
    x xdotool type 1
done
x xdotool mousemove --sync $((win_x + $(centre_x 2955 5790 885 435))) \
    $((win_y + $(centre_y 2955 5790 885 435))) click --repeat 2 --delay 60 1
sleep 1
no_complaint "after the double-click on Check"
[ "$(client_size "$tests")" = 401x457 ] ||
    fail "the screen is $(client_size "$tests") after the double-click, not wide (401x457)"
red=$(x import -window "$tests" -crop "$((1005 / 15))x$((1110 / 15))+$((4800 / 15))+$((360 / 15))" \
    -depth 8 txt:- 2>/dev/null | grep -ci '#C00000' || true)
[ "$red" -gt 0 ] || fail "no red product beside the first answer after the double-click"
echo "$check: still wide, with its marks"

kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
