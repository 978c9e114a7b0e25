#!/usr/bin/env bash
# A whole exam in the real program, driven with the mouse and the keyboard as a child would:
# main menu, exam menu, setup, the tasks, the mark, the results file, the results screen.
# Usage: exam_end_to_end.sh path/to/pelorin [level]   (the level, 1 to 9, is 2 by default)
set -euo pipefail

program=$(realpath "$1")
level=${2:-2}
check="exam end to end"
shot=/tmp/pelorin-exam-failure.png
result_shot=/tmp/pelorin-exam-result-view.png
results_shot=/tmp/pelorin-exam-results-screen.png
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/screens.sh"
start_x_session

# Whether a one-pixel-high strip of the client area is pure white.
strip_is_white() {
    local left=$1 top=$2 width=$3
    [ "$(x import -window "$win" -crop "${width}x1+${left}+${top}" -colorspace gray \
        -format '%[fx:minima]' info: 2>/dev/null)" = 1 ]
}

(cd "$work/cwd" && exec "${run_env[@]}" "$program") >"$work/app.log" 2>&1 &
app_pid=$!

wait_for_screen 'Pelorin ' 584x456 "main menu"
menu=$win
echo "exam end to end: main menu"

open_exam_menu() {
    win=$menu
    locate
    click_control 3120 4485 2430 1605 # Image1, the middle of the oval
    wait_for_screen 'Pelorin - Exam' 417x313 "exam menu after the Exam oval"
    exam_menu=$win
    wait_until_hidden "$menu" "the main menu, after the Exam oval,"
}

open_exam_menu
echo "exam end to end: exam menu"

click_control 1830 2745 570 345 # Label3 "Exam"
wait_for_screen 'Pelorin - Exam' 506x425 "exam setup after Exam"
wait_until_hidden "$exam_menu" "the exam menu, after Exam,"
echo "exam end to end: exam setup"

# The name box appears after the greeting and the typed question (about 3 s); its white
# field stands out from the cream paper behind it.
name_box_right=$(((2700 + 3555) / 15))
for _ in $(seq 100); do
    strip_is_white $((name_box_right - 38)) "$(centre_y 2700 1365 3555 405)" 30 && break
    sleep 0.1
done
strip_is_white $((name_box_right - 38)) "$(centre_y 2700 1365 3555 405)" 30 ||
    fail "the name box did not appear"
click_control 2700 1365 3555 405 # Text1
x xdotool key ctrl+a type Ann
click_control 6435 1365 600 405 # Command1, the tick of the name
click_control 5070 2600 795 600 # Text2, the level
x xdotool key ctrl+a type "$level"
back_x=$(((1755 + 200) / 15))
back_y=$(centre_y 1755 5460 4065 540)
[ "$(colour_at "$back_x" "$back_y")" = FFC0C0 ] || fail "the Back button is not on show"
click_control 6435 2700 600 405 # Command2, the tick of the level
setup=$win
no_complaint "after the level $level was confirmed"
# "Good Luck!" in dark red takes the Back button's place for a second. A slow machine may
# already be past it; then the exam run below still has to come.
good_luck_red() {
    x import -window "$setup" -crop "$((3915 / 15))x$((1185 / 15))+$((2520 / 15))+$((5265 / 15))" \
        -depth 8 txt:- 2>/dev/null | grep -ci '#C00000' || true
}
good_luck=""
for _ in $(seq 20); do
    if ! visible 'Pelorin - Exam' | grep -qx "$setup"; then
        good_luck=" (already over)"
        break
    fi
    if [ "$(colour_at "$back_x" "$back_y")" != FFC0C0 ] && [ "$(good_luck_red)" -gt 0 ]; then
        good_luck=" in place of Back"
        break
    fi
    sleep 0.1
done
[ -n "$good_luck" ] || fail "no \"Good Luck!\" in place of Back after the level"
echo "exam end to end: Good Luck!$good_luck"

wait_for_screen 'Pelorin - Exam' 305x514 "exam run after Good Luck!"
run=$win
[ "$run" = "$setup" ] || wait_until_hidden "$setup" "the exam setup, after the start,"
echo "exam end to end: exam run"

# The factors cannot be read here; 1, 2 and 3 are never a product of two factors from 2 to 9.
# Space means Next on this screen, so the boxes are reached by clicking; entering a box
# empties it, and Enter reaches Next through the window's key preview.
for task in $(seq "$level"); do
    click_control 3135 975 1095 1230 # Text1
    x xdotool type 1
    click_control 3135 2895 1095 1230 # Text2
    x xdotool type 2
    click_control 3135 4815 1095 1230 # Text3
    x xdotool type 3
    x xdotool key Return
    no_complaint "after Next on task $task"
done

# The result view is the same window, made smaller.
for _ in $(seq 50); do
    [ "$(client_size "$run")" = 326x290 ] && break
    no_complaint "waiting for the result view"
    sleep 0.1
done
[ "$(client_size "$run")" = 326x290 ] ||
    fail "no result view after $level tasks (the run's client area is $(client_size "$run"))"
win=$run
locate
x import -window "$run" "$result_shot" 2>/dev/null || true
echo "exam end to end: result view, screenshot $result_shot"

results="$work/cwd/tkLib.dll"
[ -f "$results" ] || fail "no tkLib.dll in the working folder after the exam"
[ "$(stat -c %s "$results")" = 40 ] || fail "tkLib.dll is $(stat -c %s "$results") bytes, not 40"
field() { dd if="$results" bs=1 skip="$1" count="$2" 2>/dev/null; }
[ "$(field 0 20)" = "$(printf '%-20s' Ann)" ] || fail "name field is '$(field 0 20)'"
[ "$(field 25 3)" = "$(printf '%-3s' "$level")" ] ||
    fail "level field is '$(field 25 3)', not '$(printf '%-3s' "$level")'"
mark=$(field 20 5)
[ "$mark" = "0    " ] || fail "mark field is '$mark', but none of the answers 1, 2, 3 can be right"
[ -n "$(field 28 12 | tr -d ' ')" ] || fail "the date field is blank"
echo "exam end to end: tkLib.dll holds Ann, mark ${mark%% *}, level $level," \
    "date $(field 28 12 | sed 's/ *$//')"

click_control 2070 3450 795 435 # Label15 "Menu"
wait_for_screen 'Pelorin ' 584x456 "main menu after Menu in the result view"
wait_until_hidden "$run" "the result view, after Menu,"
echo "exam end to end: main menu again"

open_exam_menu
click_control 3825 2745 825 345 # Label4 "Results"
wait_for_screen 'Pelorin - Results' 430x591 "results screen after Results"
wait_until_hidden "$exam_menu" "the exam menu, after Results,"
x import -window "$win" "$results_shot" 2>/dev/null || true
echo "exam end to end: results screen, screenshot $results_shot"

click_control 2535 8105 1380 345 # Label2 "Menu"
wait_for_screen 'Pelorin ' 584x456 "main menu after Menu on the results screen"
close_main_menu "$menu"
