# Sourced after x_session.sh by the real-window checks that go from screen to screen: finding
# a screen by its title and size, and clicking its controls by their twips.

# Mapped windows whose title matches exactly; hidden screens keep their X windows.
visible() { x xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }

client_size() { x xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }

# A message box titled with the application's title means the program refused something.
no_complaint() {
    [ -z "$(visible 'Pelorin')" ] || fail "an unexpected message box appeared ($1)"
}

# Waits for a visible window of that title and client size; sets win, win_x, win_y.
# The exam menu, the setup and the exam run share one title, so the size tells them apart.
wait_for_screen() {
    local title=$1 size=$2 what=$3 id
    for _ in $(seq 100); do
        for id in $(visible "$title"); do
            if [ "$(client_size "$id")" = "$size" ]; then
                win=$id
                settle
                return 0
            fi
        done
        no_complaint "waiting for $what"
        sleep 0.1
    done
    fail "no $what: no visible window '$title' of $size"
}

locate() {
    local info
    info=$(x xwininfo -id "$win") || fail "window $win went away"
    win_x=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    win_y=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
}

# The window manager may still be placing a window that has just been mapped.
settle() {
    local last=""
    for _ in $(seq 20); do
        locate
        [ "$win_x,$win_y" = "$last" ] && return 0
        last="$win_x,$win_y"
        sleep 0.1
    done
}

wait_until_hidden() {
    local id=$1 what=$2
    for _ in $(seq 50); do
        x xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable' || return 0
        sleep 0.1
    done
    fail "$what stayed on the screen"
}

# Pixel offsets in the client area of a control given in twips (left, top, width, height), on a
# screen scaled by $scale (1 unless the sourcing script says otherwise).
scale=${scale:-1}
centre_x() { echo $((($1 + $3 / 2) * scale / 15)); }
centre_y() { echo $((($2 + $4 / 2) * scale / 15)); }

click_control() {
    x xdotool mousemove --sync $((win_x + $(centre_x "$@"))) $((win_y + $(centre_y "$@"))) \
        click 1
}

colour_at() {
    x import -window "$win" -crop "1x1+$1+$2" -depth 8 -format '%[hex:u.p{0,0}]' info: 2>/dev/null
}


# Waits until the window has the window system's keyboard focus, where the keys will go.
wait_for_focus() {
    local id=$1 what=$2
    for _ in $(seq 100); do
        [ "$(x xdotool getwindowfocus 2>/dev/null)" = "$id" ] && return 0
        sleep 0.1
    done
    fail "$what never got the keyboard focus"
}

# Closes the main menu by its close box and answers OK; the program (app_pid) must then end well.
# Wine, busy beside other checks, may let a close request go by: it is sent again every 3 s
# until the question shows (once it does, the blocked menu ignores any further request).
close_main_menu() {
    local menu=$1 box="" tick
    for tick in $(seq 0 149); do
        if ((tick % 30 == 0)); then
            x wmctrl -i -c "$menu" || fail "could not close the main menu"
        fi
        box=$(visible 'Pelorin ' | grep -v "^$menu\$" | head -n 1 || true)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "closing the main menu did not ask the question"
    x timeout 5 xdotool windowactivate --sync "$box" key Return ||
        fail "could not answer the close question"
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app_pid" 2>/dev/null && fail "OK in the close question did not end the program"
    wait "$app_pid" || fail "the program ended with an error"
    app_pid=""
}
