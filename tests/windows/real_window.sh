#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pelorin for Windows as a family gets it, under Wine and Xvfb: the installer run silently, its
# shortcuts and uninstall entry; the installed program's main menu beside the Linux one's, its
# hot areas, the figure chooser, Options saving to the registry, the checks of
# tests/smoke/real_window.sh, the keyboard alone (every Enter and Escape acting, though the
# window it went to closed on the one before) and a whole exam of level 1; a Qt setting
# reaching it the way Wine passes one; a reinstall putting back a refused setting and keeping
# the rest; setup and uninstall refusing to write over a running copy; then the silent
# uninstall, which keeps the results and the settings, and one asked to remove them too.
# Usage: real_window.sh path/to/pelorin-<version>-setup.exe path/to/linux/pelorin
set -euo pipefail

setup=$(realpath "$1")
linux_program=$(realpath "$2")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
smoke="$here/../smoke"
check="windows"
shot=/tmp/pelorin-windows-failure.png
menu_shot=/tmp/pelorin-windows-main-menu.png
source "$smoke/x_session.sh"
source "$smoke/screens.sh"
start_x_session
linux_env=("${run_env[@]}")

# Wine links the prefix's desktop and documents to the home folder: the check's own.
source "$here/wine_env.sh"
export HOME="$work/home" PELORIN_WINE_PREFIX="$work/wine"
use_wine_prefix
# Wine's server keeps the prefix busy after the programs end: stop it before the folder goes.
trap 'wineserver -k 2>/dev/null || true; cleanup' EXIT
set_run_env

# A folder Windows names by a variable, as a path here.
windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
reg_query() { wine reg query "$@" 2>/dev/null | tr -d '\r'; }
# The uninstaller removes pelorin.exe from a copy of itself that may still run a moment.
wait_until_uninstalled() {
    for _ in $(seq 50); do
        [ -e "$installed" ] || return 0
        sleep 0.1
    done
}

# --- The silent install -------------------------------------------------------------------
start=$(date +%s)
wine "$setup" /S >"$work/install.log" 2>&1 || fail "the silent install failed"
wineserver -w
echo "windows: silent install in $(($(date +%s) - start)) s"
local_app_data=$(windows_folder LOCALAPPDATA)
app_data=$(windows_folder APPDATA)
install_dir="$local_app_data\\Programs\\Pelorin"
installed=$(unix_path "$install_dir\\pelorin.exe")
[ -f "$installed" ] || fail "no pelorin.exe in $install_dir"
[ -f "$(unix_path "$install_dir\\uninstall.exe")" ] || fail "no uninstall.exe in $install_dir"
data_dir=$(unix_path "$app_data\\Pelorin")
[ -d "$data_dir" ] || fail "the installer did not make $app_data\\Pelorin"

start_menu=$(unix_path "$app_data\\Microsoft\\Windows\\Start Menu\\Programs\\Pelorin.lnk")
desktop=$(unix_path "$(windows_folder USERPROFILE)\\Desktop\\Pelorin.lnk")
for link in "$start_menu" "$desktop"; do
    [ -f "$link" ] || fail "no shortcut $link"
    mapfile -t parts < <(/usr/bin/python3 "$here/shortcut.py" "$link")
    [ "${parts[0],,}" = "${install_dir,,}\\pelorin.exe" ] ||
        fail "the shortcut $link starts '${parts[0]}'"
    [ "${parts[1],,}" = "${app_data,,}\\pelorin" ] ||
        fail "the shortcut $link starts in '${parts[1]}', not in %APPDATA%\\Pelorin"
done
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelorin'
entry=$(reg_query "$uninstall_key")
for value in DisplayName DisplayVersion Publisher DisplayIcon EstimatedSize UninstallString \
    QuietUninstallString; do
    grep -q "^ *$value " <<<"$entry" || fail "the uninstall entry has no $value"
done
grep -q 'Publisher *REG_SZ *Tumbleroot Studio$' <<<"$entry" || fail "the publisher is wrong"
echo "windows: installed per user in $install_dir; Start-menu and desktop shortcuts start it" \
    "in %APPDATA%\\Pelorin; uninstall entry registered"

# --- The main menu beside Linux's ---------------------------------------------------------
# Starts a program with the given environment, takes a screenshot of its main menu, and tells
# how long the menu took to be shown and the CPU time the program used until 3 s after that.
menu_screenshot() {
    local what=$1 out=$2 started shown_ms ticks
    shift 2
    started=$(date +%s%N)
    (cd "$work/cwd" && exec "$@") >"$work/menu.log" 2>&1 &
    app_pid=$!
    wait_for_screen 'Pelorin ' 584x456 "main menu"
    shown_ms=$((($(date +%s%N) - started) / 1000000))
    sleep 3
    ticks=$(awk '{print $14 + $15}' "/proc/$app_pid/stat")
    x import -window "$win" "$out" 2>/dev/null || fail "no screenshot of the main menu"
    echo "windows: $what main menu shown after $shown_ms ms; CPU time until 3 s later" \
        "$((ticks * 1000 / $(getconf CLK_TCK))) ms"
}

menu_screenshot Linux "$work/linux.png" "${linux_env[@]}" "$linux_program"
close_main_menu "$win"
menu_screenshot Windows "$menu_shot" "${run_env[@]}" "$installed"
menu=$win
# Each 8 by 8 pixel block of the two menus, averaged, must match closely: colours, pictures and
# captions in their places. A glyph a pixel off moves a block of bold text by about 0.21; a
# missing caption by 0.31 or more.
convert "$work/linux.png" -scale 12.5% "$work/linux-blocks.png"
convert "$menu_shot" -scale 12.5% "$work/windows-blocks.png"
difference=$(compare -metric PAE "$work/linux-blocks.png" "$work/windows-blocks.png" null: 2>&1 |
    sed -n 's/.*(\(.*\)).*/\1/p' || true)
if ! awk -v d="$difference" 'BEGIN { exit !(d != "" && d < 0.27) }'; then
    cp "$work/linux.png" "${menu_shot%.png}-linux.png"
    fail "the main menu differs from Linux's (peak block difference $difference;" \
        "$menu_shot beside ${menu_shot%.png}-linux.png)"
fi
echo "windows: the main menu matches Linux's (peak 8x8 block difference $difference)"

# A hot area lights up under the pointer, away from its caption.
locate
x xdotool mousemove --sync $((win_x + 3600 / 15)) $((win_y + 3680 / 15))
lit=""
for _ in $(seq 30); do
    [ "$(colour_at $((5000 / 15)) $((3680 / 15)))" = FF8080 ] && lit=yes && break
    sleep 0.1
done
[ -n "$lit" ] || fail "the Tests hot area did not light up under the pointer"
echo "windows: the Tests hot area lights up under the pointer"

click_control 3885 3390 855 435 # Label1 "Tests"
wait_for_screen 'Pelorin - Figure' 317x333 "figure chooser after Tests"
x wmctrl -i -c "$win" || fail "could not close the figure chooser"
wait_for_screen 'Pelorin ' 584x456 "main menu after closing the chooser"
echo "windows: Tests opens the figure chooser"

click_control 5640 3975 1455 480 # Label4 "Options"
wait_for_screen 'Pelorin - Options' 600x390 "Options after Options"
click_control 2580 5070 750 405 # Label2 "OK"
wait_until_hidden "$win" "Options, after OK,"
settings=$(reg_query 'HKCU\software\Pelorin')
for value in Learn_Time Test_Number Test_DontAsk Exam_min Animat_OFF; do
    grep -q "^ *$value *REG_SZ *[0-9]*$" <<<"$settings" ||
        fail "Options -> OK did not write $value under HKCU\\software\\Pelorin: $settings"
done
echo "windows: Options -> OK writes the five values under HKEY_CURRENT_USER\\software\\Pelorin"
close_main_menu "$menu"

# --- The checks every build of the program passes -----------------------------------------
bash "$smoke/real_window.sh" "$installed"
bash "$smoke/keyboard_only.sh" "$installed"
bash "$smoke/exam_end_to_end.sh" "$installed" 1

# --- A Qt setting, as Wine passes one -----------------------------------------------------
# Wine keeps QT_ variables from a Windows program; WINEQT_ ones reach it without the prefix. At
# 150 % the main menu is half as large again, so a value that did not arrive fails here.
before_wine=("${run_env[@]:0:${#run_env[@]}-1}") # run_env ends with wine
for given in QT_SCALE_FACTOR=1.5:584x456 WINEQT_SCALE_FACTOR=1.5:876x684; do
    (cd "$work/cwd" && exec "${before_wine[@]}" "${given%:*}" wine "$installed") \
        >"$work/scaled.log" 2>&1 &
    app_pid=$!
    wait_for_screen 'Pelorin ' "${given##*:}" "main menu with ${given%:*}"
    close_main_menu "$win"
    echo "windows: with ${given%:*} the main menu is ${given##*:}"
done

# --- Reinstalling puts back a setting the program refuses ----------------------------------
printf '%-40s' "Ann" >"$data_dir/tkLib.dll"
cp "$data_dir/tkLib.dll" "$work/results-before"
settings=$(reg_query 'HKCU\software\Pelorin')
wine reg add 'HKCU\software\Pelorin' /v Learn_Time /t REG_SZ /d 11 /f >/dev/null 2>&1 ||
    fail "could not store Learn_Time = 11"
wine "$setup" /S >"$work/reinstall.log" 2>&1 || fail "the reinstall failed"
wineserver -w
repaired=$(reg_query 'HKCU\software\Pelorin')
grep -q '^ *Learn_Time *REG_SZ *3$' <<<"$repaired" ||
    fail "the reinstall did not put back Learn_Time = 3: $repaired"
[ "$(grep -v Learn_Time <<<"$repaired")" = "$(grep -v Learn_Time <<<"$settings")" ] ||
    fail "the reinstall changed other settings: $settings -> $repaired"
cmp -s "$work/results-before" "$data_dir/tkLib.dll" || fail "the reinstall changed the results"
(cd "$work/cwd" && exec "${run_env[@]}" "$installed") >"$work/menu.log" 2>&1 &
app_pid=$!
wait_for_screen 'Pelorin ' 584x456 "main menu after the reinstall"
menu=$win
click_control 5640 3975 1455 480 # Label4 "Options"
wait_for_screen 'Pelorin - Options' 600x390 "Options after the reinstall"
click_control 2580 5070 750 405 # Label2 "OK"
wait_until_hidden "$win" "Options, after OK,"
echo "windows: Learn_Time = 11 is put back to 3 by a reinstall, the other settings and the" \
    "results kept, and Options opens"

# --- Setup and uninstall over a running copy ------------------------------------------------
# Pelorin still runs: a silent run changes nothing (not even a change time: NSIS gives a file
# its source's own time) and ends with status 2. The uninstaller runs in place (_?=), so its
# status is its own.
stamp() { stat -c '%s %Z' "$installed" "$start_menu" "$desktop"; }
before=$(stamp)
status=0
wine "$setup" /S >"$work/over-running.log" 2>&1 || status=$?
[ "$status" = 2 ] || fail "setup over a running Pelorin ended with status $status, not 2"
[ "$(stamp)" = "$before" ] || fail "setup over a running Pelorin changed the installed files"
status=0
wine "$(unix_path "$install_dir\\uninstall.exe")" /S "_?=$install_dir" >"$work/un-running.log" \
    2>&1 || status=$?
[ "$status" = 2 ] || fail "uninstall with Pelorin running ended with status $status, not 2"
[ "$(stamp)" = "$before" ] || fail "uninstall with Pelorin running removed files"
reg_query "$uninstall_key" | grep -q DisplayName || fail "uninstall with Pelorin running" \
    "removed the uninstall entry"
echo "windows: setup and uninstall with Pelorin running end with status 2 and change nothing"
close_main_menu "$menu"

# --- The silent uninstall -----------------------------------------------------------------
settings=$(reg_query 'HKCU\software\Pelorin')
wine "$(unix_path "$install_dir\\uninstall.exe")" /S >"$work/uninstall.log" 2>&1 ||
    fail "the silent uninstall failed"
wineserver -w
wait_until_uninstalled
[ ! -e "$installed" ] || fail "the uninstall left pelorin.exe"
[ ! -e "$(unix_path "$install_dir")" ] || fail "the uninstall left $install_dir"
[ ! -e "$start_menu" ] && [ ! -e "$desktop" ] || fail "the uninstall left a shortcut"
reg_query "$uninstall_key" | grep -q DisplayName && fail "the uninstall entry is still there"
cmp -s "$work/results-before" "$data_dir/tkLib.dll" || fail "the uninstall lost the results"
[ "$(reg_query 'HKCU\software\Pelorin')" = "$settings" ] || fail "the uninstall lost the settings"
echo "windows: the silent uninstall removes the program and its shortcuts, keeps the results" \
    "and the settings"

lock_dir=$(unix_path "$local_app_data\\Pelorin")
[ ! -e "$lock_dir" ] || fail "the uninstall left $local_app_data\\Pelorin: $(ls -A "$lock_dir")"

# --- Asked to, it removes the results and the settings too ---------------------------------
wine "$setup" /S >"$work/install-again.log" 2>&1 || fail "the install after the uninstall failed"
wineserver -w
wine "$(unix_path "$install_dir\\uninstall.exe")" /S /REMOVEDATA >"$work/uninstall-all.log" 2>&1 ||
    fail "the silent uninstall with /REMOVEDATA failed"
wineserver -w
wait_until_uninstalled
[ ! -e "$data_dir" ] || fail "/REMOVEDATA left $app_data\\Pelorin: $(ls -A "$data_dir")"
# Wine's reg says on standard output that a key is missing: look for values.
reg_query 'HKCU\software\Pelorin' | grep -q REG_ && fail "/REMOVEDATA left the settings"
echo "windows: the uninstall with /REMOVEDATA removes the results and the settings as well"
