#!/usr/bin/env bash
# The real program worked by the keyboard alone, as a child without a mouse would: Tab and Enter
# on the main menu's Tests, a figure chosen by its digit, three answers typed, Check by Enter,
# then Escape and OK on the close question, back to the main menu. Then ten rounds of Escape on
# the main menu and Escape on its exit question, and ten of Enter on the focused Tests, the
# figure, Escape and Enter on the close question: every press acts, though the window it went
# to closes on it.
# Usage: keyboard_only.sh path/to/pelorin
set -euo pipefail

program=$(realpath "$1")
check="keyboard only"
shot=/tmp/pelorin-keyboard-only-failure.png
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/screens.sh"
start_x_session

(cd "$work/cwd" && exec "${run_env[@]}" "$program") >"$work/app.log" 2>&1 &
app_pid=$!

# Keys go where the window system has put the keyboard focus, as a person's keys do.
keys() { x xdotool key --delay 80 "$@"; }

wait_for_screen 'Pelorin ' 584x456 "main menu"
menu=$win
wait_for_focus "$menu" "the main menu"
echo "$check: main menu"

keys Tab Return # Tests, the first of the menu's buttons
wait_for_screen 'Pelorin - Figure' 317x333 "figure chooser after Tab and Enter on Tests"
wait_for_focus "$win" "the figure chooser"
echo "$check: figure chooser"

keys 3
wait_for_screen 'Pelorin - Tests' 294x457 "Tests screen after the figure 3"
tests=$win
wait_for_focus "$tests" "the Tests screen"
wait_until_hidden "$menu" "the main menu, after the figure,"
echo "$check: Tests screen"

# The first box has the focus; Tab goes on to the next. 1 is never a product of the table.
keys 1 Tab 1 Tab 1 Return
for _ in $(seq 30); do
    [ "$(client_size "$tests")" = 401x457 ] && break
    sleep 0.1
done
no_complaint "after Check by Enter"
[ "$(client_size "$tests")" = 401x457 ] ||
    fail "Check by Enter left the screen at $(client_size "$tests"), not wide (401x457)"
echo "$check: checked by Enter, marks on show"

keys Escape
question=""
for _ in $(seq 50); do
    for id in $(visible 'Pelorin - Tests'); do
        [ "$id" != "$tests" ] && question=$id
    done
    [ -n "$question" ] && break
    sleep 0.1
done
[ -n "$question" ] || fail "Escape did not ask the close question"
wait_for_focus "$question" "the close question"
echo "$check: close question"

keys Return # OK, the question's default button
win=$menu
for _ in $(seq 50); do
    x xwininfo -id "$menu" 2>/dev/null | grep -q 'IsViewable' && break
    sleep 0.1
done
x xwininfo -id "$menu" 2>/dev/null | grep -q 'IsViewable' || fail "the main menu did not come back"
wait_until_hidden "$tests" "the Tests screen, after OK,"
[ -z "$(visible 'Pelorin - Tests')" ] || fail "the close question or the Tests screen stayed"
echo "$check: main menu back"

# The first visible window of that title that is none of the windows given; fails after 5 s.
new_window() {
    local title=$1 id
    shift
    for _ in $(seq 50); do
        for id in $(visible "$title"); do
            [[ " $* " == *" $id "* ]] || { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

for round in $(seq 10); do
    keys Escape
    box=$(new_window 'Pelorin ' "$menu") || fail "Escape $round on the main menu asked nothing"
    wait_for_focus "$box" "exit question $round"
    keys Escape
    wait_until_hidden "$box" "exit question $round, after Escape,"
    wait_for_focus "$menu" "the main menu after exit question $round"
done
echo "$check: 10 exit questions asked and cancelled by Escape"

for round in $(seq 10); do
    keys Return
    wait_for_screen 'Pelorin - Figure' 317x333 "figure chooser after Enter $round on Tests"
    wait_for_focus "$win" "the figure chooser, round $round"
    keys 3
    wait_for_screen 'Pelorin - Tests' 294x457 "Tests screen, round $round"
    tests=$win
    wait_for_focus "$tests" "the Tests screen, round $round"
    keys Escape
    question=$(new_window 'Pelorin - Tests' "$tests") || fail "Escape $round on Tests asked nothing"
    wait_for_focus "$question" "close question $round"
    keys Return
    wait_until_hidden "$tests" "the Tests screen after OK $round"
    wait_for_focus "$menu" "the main menu after OK $round"
done
echo "$check: 10 rounds of Enter on the close question, then on Tests"

kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
