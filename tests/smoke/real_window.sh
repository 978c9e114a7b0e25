#!/usr/bin/env bash
# The real program in a real X window: the window and its size, a second start, the close
# question. Usage: real_window.sh path/to/pelorin
set -euo pipefail

program=$(realpath "$1")
check="real window"
shot=/tmp/pelorin-smoke-failure.png
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/screens.sh"
start_x_session

# All windows titled exactly "Pelorin " (the main menu, and its message boxes).
windows() { x xdotool search --name '^Pelorin $' 2>/dev/null || true; }
wait_for_windows() {
    local count=$1
    for _ in $(seq 100); do
        [ "$(windows | wc -l)" -ge "$count" ] && return 0
        sleep 0.1
    done
    return 1
}

(cd "$work/cwd" && exec "${run_env[@]}" "$program") >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_windows 1 || fail "no window titled 'Pelorin ' appeared"
menu=$(windows | head -n 1)
geometry=$(x xwininfo -id "$menu")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
[ "$width" = 584 ] && [ "$height" = 456 ] || fail "client area is ${width}x${height}, not 584x456"
echo "real window: main menu 584x456"

# The second start finds the first minimised; it asks it to come forward and ends. Wine does
# not hand the X focus from another X client to one of its windows: there the window is only
# checked to be shown again.
wine_app=${PELORIN_WINE_PREFIX:+yes}
x xdotool windowminimize --sync "$menu"
start=$(date +%s)
(cd "$work/cwd" && timeout 10 "${run_env[@]}" "$program") >"$work/second.log" 2>&1 ||
    fail "the second start did not end by itself with success"
[ $(($(date +%s) - start)) -le 5 ] || fail "the second start took too long to end"
[ "$(windows | wc -l)" -eq 1 ] || fail "the second start left a window"
kill -0 "$app_pid" 2>/dev/null || fail "the first instance died"
for _ in $(seq 30); do
    if [ -n "$wine_app" ]; then
        x xwininfo -id "$menu" | grep -q 'IsViewable' && break
    else
        [ "$(x xdotool getactivewindow 2>/dev/null)" = "$menu" ] && break
    fi
    sleep 0.1
done
x xwininfo -id "$menu" | grep -q 'IsViewable' || fail "the main menu stayed minimised"
if [ -z "$wine_app" ]; then
    [ "$(x xdotool getactivewindow 2>/dev/null)" = "$menu" ] ||
        fail "the main menu did not become the active window"
    echo "real window: a second start brings the first forward and ends at once"
else
    echo "real window: a second start shows the minimised first again and ends at once"
fi

x wmctrl -c 'Pelorin ' 2>/dev/null || x xdotool windowclose "$menu"
wait_for_windows 2 || fail "closing the window did not ask the question"
box=$(windows | grep -v "^$menu\$" | head -n 1)
# The box's text is checked by the screen tests; here: a second window of the same title that
# answers Escape as Cancel and Return as OK.
x xdotool windowactivate --sync "$box" key Escape
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "Cancel ended the program"
[ "$(windows | wc -l)" -eq 1 ] || fail "the question stayed after Cancel"

close_main_menu "$menu"
echo "real window: the close question asks, Cancel keeps, OK ends"
