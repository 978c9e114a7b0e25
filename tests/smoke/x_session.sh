# Sourced by the real-window checks: an Xvfb display with a window manager, and a home,
# settings, runtime and working folder of the program's own, all gone when the check ends.
# The sourcing script sets: check (its name in messages) and shot (where a screenshot of a
# failure goes). The display is a free one that Xvfb picks, so checks can run side by side.

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""

cleanup() {
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$check: FAILED: $*" >&2
    DISPLAY=$display import -window root "$work/failure.png" 2>/dev/null &&
        cp "$work/failure.png" "$shot" &&
        echo "screenshot: $shot" >&2
    exit 1
}

x() { DISPLAY=$display "$@"; }

# On a loaded machine the window manager may take seconds; a check that went on without it
# would see windows nobody frames, activates or closes. Now and then openbox finds no display
# on a server that xdpyinfo has just reached, and ends at once: it is started again.
start_window_manager() {
    x openbox >"$work/wm.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 200); do
        x wmctrl -m >/dev/null 2>&1 && return 0
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
    sleep 0.5
    return 1
}

start_x_session() {
    # Xvfb writes the number of the display it took once it accepts clients.
    mkfifo "$work/display-number"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display-number" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local number=""
    read -r -t 20 number <"$work/display-number" || true
    display=:$number
    [ -n "$number" ] && x xdpyinfo >/dev/null 2>&1 ||
        { echo "$check: FAILED: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
    start_window_manager || start_window_manager || start_window_manager ||
        fail "the window manager did not start: $(cat "$work/wm.log") (X server: $(cat "$work/xvfb.log"))"

    mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/cwd"
    chmod 700 "$work/runtime"
    set_run_env
}

# The environment the program starts in: run_env, which the program's path follows.
set_run_env() {
    # A fixed locale, so that numbers are written with a point whatever the machine's language.
    run_env=(env DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
        XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8)
    # The Windows program: Wine runs it in the prefix it was installed in (PELORIN_WINE_PREFIX).
    # Wine hands a Windows program no QT_ variable (those are Linux's Qt's); one meant for it is
    # given as WINEQT_..., which reaches it as QT_... (tests/windows/real_window.sh shows it).
    if [ -n "${PELORIN_WINE_PREFIX:-}" ]; then
        source "$(dirname "${BASH_SOURCE[0]}")/../windows/wine_env.sh"
        run_env=(env DISPLAY="$display" WINEPREFIX="$PELORIN_WINE_PREFIX" "${wine_settings[@]}"
            LC_ALL=C.UTF-8 wine)
    fi
}

# Stores the setting that takes Tests and Education straight to their screens, without the
# figure chooser. Call after start_x_session.
skip_figure_chooser() {
    mkdir -p "$work/config/Pelorin"
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\software\\Pelorin]\r\n"Test_DontAsk"="1"\r\n' \
        >"$work/config/Pelorin/user.reg"
}
