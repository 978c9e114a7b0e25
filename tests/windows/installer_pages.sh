#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer and the uninstaller as a family walks them, page by page under Wine and Xvfb:
# an install whose finish page starts Pelorin; a second install while that copy runs, which asks
# to close it before writing and then finishes; an uninstall while it runs again, whose pages
# say what stays and offer to remove it, unticked, which also asks to close Pelorin first and
# then keeps the results and the settings. Each page's screenshot goes to the folder given.
# Usage: installer_pages.sh path/to/pelorin-<version>-setup.exe [screenshot folder]
set -euo pipefail

setup=$(realpath "$1")
pages=${2:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
check="installer pages"
shot=/tmp/pelorin-installer-failure.png
source "$here/../smoke/x_session.sh"
source "$here/../smoke/screens.sh"
start_x_session
source "$here/wine_env.sh"
export HOME="$work/home" PELORIN_WINE_PREFIX="$work/wine"
use_wine_prefix
trap 'wineserver -k 2>/dev/null || true; cleanup' EXIT
[ -z "$pages" ] || mkdir -p "$pages"

windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# Wine's reg says on standard output that a key is missing: look for values.
reg_query() { wine reg query "$@" 2>/dev/null | tr -d '\r'; }

shot_count=0
page_shot() {
    sleep 1 # the page's controls are drawn a moment after it is shown
    shot_count=$((shot_count + 1))
    [ -z "$pages" ] || x import -window root "$pages/$(printf %02d "$shot_count")-$1.png"
}

# Waits for a window of the title (NSIS ends its titles with a blank); with a size, for one not of that size (a message box over
# the wizard); sets win.
wait_for_window() {
    local title=$1 other_than=${2:-} id
    for _ in $(seq 600); do
        for id in $(visible "$title"); do
            if [ -z "$other_than" ] || [ "$(client_size "$id")" != "$other_than" ]; then
                win=$id
                return 0
            fi
        done
        sleep 0.1
    done
    fail "no window '$title'${other_than:+ beside the wizard}: $(x wmctrl -l)"
}

press() { x timeout 10 xdotool windowactivate --sync "$1" key "$2" || fail "could not press $2"; }

# Waits until the command succeeds.
wait_until() {
    local what=$1
    shift
    for _ in $(seq 300); do
        "$@" && return 0
        sleep 0.2
    done
    fail "$what"
}

wait_until_gone() {
    local title=$1
    for _ in $(seq 300); do
        [ -z "$(visible "$title")" ] && return 0
        sleep 0.1
    done
    fail "'$title' did not close"
}

# The running copy: the one the finish page started, found by its main menu.
wait_for_pelorin() {
    wait_for_screen 'Pelorin ' 584x456 "Pelorin started by the finish page"
    menu=$win
    app_pid=""
    local pid
    for pid in $(pgrep -f 'pelorin\.exe' || true); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
            app_pid=$pid
    done
    [ -n "$app_pid" ] || fail "no process of pelorin.exe in this check's prefix"
}

# Closes it through its own question; Wine's process, not a child of this shell, is waited for.
close_pelorin() {
    local box=""
    x wmctrl -i -c "$menu" || fail "could not close the main menu"
    for _ in $(seq 100); do
        box=$(visible 'Pelorin ' | grep -v "^$menu\$" | head -n 1 || true)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "closing the main menu did not ask the question"
    press "$box" Return
    for _ in $(seq 100); do
        kill -0 "$app_pid" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "Pelorin did not end"
}

# --- The first install, page by page -------------------------------------------------------
x wine "$setup" >"$work/setup1.log" 2>&1 &
wait_for_window 'Pelorin Setup *'
wizard=$win
wizard_size=$(client_size "$wizard")
page_shot install-welcome
press "$wizard" Return
page_shot install-licence
press "$wizard" Return
page_shot install-components
press "$wizard" Return
page_shot install-folder
press "$wizard" Return
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelorin'
wait_until "the install did not finish" eval 'reg_query "$uninstall_key" | grep -q EstimatedSize'
page_shot install-finish
press "$wizard" Return # Finish, with "Start Pelorin" ticked
wait_until_gone 'Pelorin Setup *'
wait_for_pelorin
echo "installer pages: installed page by page; the finish page started Pelorin"

local_app_data=$(windows_folder LOCALAPPDATA)
app_data=$(windows_folder APPDATA)
install_dir="$local_app_data\\Programs\\Pelorin"
installed=$(unix_path "$install_dir\\pelorin.exe")
printf '%-40s' "Ана Ström" >"$(unix_path "$app_data\\Pelorin\\tkLib.dll")"
wine reg add 'HKCU\software\Pelorin' /v Exam_min /t REG_SZ /d 7 /f >/dev/null 2>&1 ||
    fail "could not store Exam_min = 7"

# --- Installing over the running copy ------------------------------------------------------
before=$(stat -c '%Z' "$installed") # NSIS keeps the file's own time: the change time tells
wine reg delete "$uninstall_key" /v EstimatedSize /f >/dev/null 2>&1
sleep 1 # a rewritten file then shows a later time
x wine "$setup" >"$work/setup2.log" 2>&1 &
wait_for_window 'Pelorin Setup *'
wizard=$win
for page in welcome licence components folder; do
    press "$wizard" Return
    sleep 1
done
wait_for_window 'Pelorin Setup *' "$wizard_size"
box=$win
page_shot install-over-running-copy
[ "$(stat -c '%Z' "$installed")" = "$before" ] || fail "setup wrote pelorin.exe before asking"
close_pelorin
press "$box" Return # Retry
# The entry's size is written last: gone, its return tells that setup has finished.
wait_until "setup did not finish after Retry" \
    eval 'reg_query "$uninstall_key" | grep -q EstimatedSize'
page_shot install-over-running-copy-finish
[ "$(stat -c '%Z' "$installed")" != "$before" ] || fail "setup did not write pelorin.exe after Retry"
press "$wizard" Return # Finish, which starts Pelorin again
wait_until_gone 'Pelorin Setup *'
wait_for_pelorin
echo "installer pages: setup over a running Pelorin asked to close it, then wrote the program"

# --- Uninstalling while it runs --------------------------------------------------------------
x wine "$(unix_path "$install_dir\\uninstall.exe")" >"$work/uninstall.log" 2>&1 &
wait_for_window 'Pelorin Uninstall *'
wizard=$win
wizard_size=$(client_size "$wizard")
page_shot uninstall-what-stays
press "$wizard" Return
page_shot uninstall-components
press "$wizard" Return
wait_for_window 'Pelorin Uninstall *' "$wizard_size"
box=$win
page_shot uninstall-while-running
[ -f "$installed" ] || fail "the uninstaller removed pelorin.exe before asking"
reg_query "$uninstall_key" | grep -q DisplayName ||
    fail "the uninstaller removed its entry before asking"
close_pelorin
press "$box" Return # Retry
wait_until "the uninstaller did not finish after Retry" \
    eval '! reg_query "$uninstall_key" | grep -q DisplayName'
sleep 2
page_shot uninstall-finish
press "$wizard" Return
wait_until_gone 'Pelorin Uninstall *'
for _ in $(seq 50); do
    [ -e "$installed" ] || break
    sleep 0.1
done
[ ! -e "$installed" ] || fail "the uninstall left pelorin.exe"
[ "$(cat "$(unix_path "$app_data\\Pelorin\\tkLib.dll")")" = "$(printf '%-40s' "Ана Ström")" ] ||
    fail "the uninstall did not keep the results"
reg_query 'HKCU\software\Pelorin' | grep -q '^ *Exam_min *REG_SZ *7$' ||
    fail "the uninstall did not keep the settings: $(reg_query 'HKCU\software\Pelorin')"
[ ! -e "$(unix_path "$local_app_data\\Pelorin")" ] || fail "the uninstall left the lock's folder"
echo "installer pages: uninstall with Pelorin running asked to close it, then removed it and" \
    "kept the results and the settings"
