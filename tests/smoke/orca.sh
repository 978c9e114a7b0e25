#!/usr/bin/env bash
# What a blind child hears: the real program with the Orca screen reader, whose speech goes to a
# file through a speech-dispatcher of its own (a generic output module appending each text, no
# sound device). Tests, Help and a two-task exam are worked by keys alone, and each step waits
# until Orca has said what the child needs: every answer box's example as the focus enters it,
# an answer emptied by coming back to its box, each row's mark and a wrong answer's product
# after Check, the new examples after Next, Help's figure stepped twice by its arrows, the exam's
# tasks, a name and a level typed over what the setup offers, the result view's first text and
# the final mark, and the typed name and level in the results file and on the results screen.
# (The box named after a message box is left to the screen tests: openbox under Xvfb now and
# then gives the focus back to no window as a box closes, and nothing could be heard.)
# Usage: orca.sh path/to/pelorin
set -euo pipefail

if [ -z "${PELORIN_OWN_SESSION_BUS:-}" ]; then
    exec env PELORIN_OWN_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi

program=$(realpath "$1")
check="orca"
shot=/tmp/pelorin-orca-failure.png
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/x_session.sh"
source "$here/screens.sh"

speechd_pid=""
orca_pid=""
# Orca refuses to start while another Orca of the same user runs, so this one is gone for good
# before the check ends.
stop_reader() {
    for pid in $orca_pid $speechd_pid; do
        kill "$pid" 2>/dev/null || true
    done
    for _ in $(seq 50); do
        kill -0 "$orca_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -9 "$orca_pid" 2>/dev/null || true
    cleanup
}
trap stop_reader EXIT

start_x_session
skip_figure_chooser
speech=$work/speech.txt
: >"$speech"

# A speech-dispatcher of this check's own, whose only voice writes what it is given to a file.
start_speech() {
    local config=$work/speechd
    mkdir -p "$config/modules"
    cat >"$config/speechd.conf" <<EOF
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
AudioOutputMethod "alsa"
AudioALSADevice "null"
EOF
    cat >"$config/modules/file.conf" <<EOF
GenericExecuteSynth "printf '%s\\\\n' \'\$DATA\' >> $speech"
AddVoice "en" "MALE1" "file"
GenericLanguage "en" "en" "utf-8"
EOF
    speech_socket=$work/runtime/speechd.sock
    speech-dispatcher -s -t 0 -C "$config" -c unix_socket -S "$speech_socket" -L "$work" \
        >"$work/speechd.log" 2>&1 &
    speechd_pid=$!
    for _ in $(seq 100); do
        [ -S "$speech_socket" ] && return 0
        sleep 0.1
    done
    fail "speech-dispatcher did not open its socket (see $work/speechd.log)"
}

reader_env=(env DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config"
    XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory
    SPEECHD_ADDRESS="unix_socket:$work/runtime/speechd.sock" LC_ALL=C.UTF-8)

# Where the next key's speech starts, in bytes of the speech file.
mark=0

# What Orca said since the last key, on one line.
heard() { tail -c +$((mark + 1)) "$speech" | tr '\n' ' ' | tr -s ' '; }

# Waits until Orca has said something matching the pattern (an extended regular expression,
# whose groups land in BASH_REMATCH) since the last key.
hear() {
    local pattern=$1 what=$2 said
    for _ in $(seq 300); do
        said=$(heard)
        [[ $said =~ $pattern ]] && return 0
        kill -0 "$orca_pid" 2>/dev/null ||
            fail "$what: Orca ended: $(tail -n 3 "$work/orca.log" | tr '\n' ' ')"
        sleep 0.1
    done
    cp "$speech" /tmp/pelorin-orca-speech.txt
    cp "$work/orca-debug.txt" /tmp/pelorin-orca-debug.txt 2>/dev/null || true
    fail "$what: Orca never said /$pattern/; since the last key it said: '$(heard)'" \
        "(all it said: /tmp/pelorin-orca-speech.txt, its events: /tmp/pelorin-orca-debug.txt)"
}

# A key as the child presses it; the speech it brings is heard from here on.
press() {
    mark=$(stat -c %s "$speech")
    x xdotool key "$1"
}

product() { echo $(($1 * $2)); }

# One Orca per user: another one (a check before this one, still ending) must go first.
others=""
for _ in $(seq 100); do
    others=$(pgrep -u "$(id -u)" -x orca || true)
    [ -z "$others" ] && break
    sleep 0.1
done
[ -z "$others" ] || fail "another Orca of this user is running (pid $others); Orca runs once per user"

start_speech
"${reader_env[@]}" orca --disable braille --disable braille-monitor \
    --debug-file="$work/orca-debug.txt" >"$work/orca.log" 2>&1 &
orca_pid=$!
hear "Screen reader on" "Orca starting"
echo "$check: Orca speaks to the file"

(cd "$work/cwd" && exec "${run_env[@]}" "$program") >"$work/app.log" 2>&1 &
app_pid=$!
hear "Pelorin +frame" "the main menu opening"
wait_for_screen 'Pelorin ' 584x456 "main menu"
wait_for_focus "$win" "the main menu"

example="([2-9]) times ([2-9])"

press Tab
hear "Tests push button" "Tab onto Tests"
press Return
hear "Pelorin - Tests frame.* $example text" "the Tests screen opening with its first box"
a1=${BASH_REMATCH[1]} b1=${BASH_REMATCH[2]}
echo "$check: Tests opened, the first box reads $a1 times $b1"

# The first answer right; 1 is never a product of the table, so the others are wrong.
for key in $(product "$a1" "$b1" | fold -w1); do press "$key"; done
press Tab
hear "$example text" "Tab into the second box"
press shift+Tab
hear "$a1 times $b1 text.*$a1 times $b1: answer cleared\." "Shift+Tab back to the first answer"
echo "$check: coming back to an answer said it was cleared"
for key in $(product "$a1" "$b1" | fold -w1); do press "$key"; done
press Tab
hear "$example text" "Tab into the second box again"
a2=${BASH_REMATCH[1]} b2=${BASH_REMATCH[2]}
press 1
press space
hear "$example text" "Space into the third box"
a3=${BASH_REMATCH[1]} b3=${BASH_REMATCH[2]}
press 1
echo "$check: the boxes read $a2 times $b2 and $a3 times $b3 as the focus entered them"

press Return
hear "$a1 times $b1: right\. +$a2 times $b2: wrong, $(product "$a2" "$b2")\. +$a3 times $b3: wrong, $(product "$a3" "$b3")\." \
    "the marks after Check"
echo "$check: Check said each row's mark and the wrong rows' products"

press Return
hear "$example text.* New examples: $example, $example, $example\." \
    "the first box and the new examples after Next"
[ "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}" = "${BASH_REMATCH[3]} ${BASH_REMATCH[4]}" ] ||
    fail "after Next the focus read ${BASH_REMATCH[1]} times ${BASH_REMATCH[2]}, but the first" \
        "new example is ${BASH_REMATCH[3]} times ${BASH_REMATCH[4]}"
echo "$check: Next said the new examples, the first box with its new one"

press Escape
hear "Are you sure you want exit to menu\?" "the close question after Escape"
press Return
hear "Pelorin +frame.*Tests push button" "the main menu again after OK"
for button in Education Options Exam Help; do
    press Tab
    hear "$button push button" "Tab onto $button"
done
press Return
hear "Help: the table of 2 frame.*Figure" "Help opening on its figure"
# Each arrow steps the figure: the focus stays on the figure's bar.
for figure in 3 4; do
    press Right
    hear "Help: the table of $figure\. $figure times 1 equals $figure\." "Right to the figure $figure"
done
echo "$check: Help's arrows stepped the figure twice"
press Escape
hear "Pelorin +frame" "the main menu after Help"
press shift+Tab
hear "Exam push button" "Shift+Tab back onto Exam"
press Return
hear "Pelorin - Exam menu frame" "the exam menu opening"
press Tab
hear "Exam push button" "Tab onto the exam menu's Exam"
press Return
hear "Pelorin - Exam setup frame.*Name text.*What is your name\?" "the exam setup asking the name"
# The boxes offer "Pupil" and the lowest level, selected: what the child types replaces them.
press Z
press o
press e
press Return
hear "Level of complexity text.*Determine the level of complexity" "the level after the name"
press 2
press Return
hear "Good Luck!" "the exam starting"
for task in 1 2; do
    hear "$example text.* Task $task of 2: $example, $example, $example\." "the exam's task $task"
    echo "$check: the exam said task $task"
    answers=("$(product "${BASH_REMATCH[3]}" "${BASH_REMATCH[4]}")"
        "$(product "${BASH_REMATCH[5]}" "${BASH_REMATCH[6]}")"
        "$(product "${BASH_REMATCH[7]}" "${BASH_REMATCH[8]}")")
    for row in 0 1 2; do
        [ "$row" = 0 ] || press Tab
        for key in $(echo "${answers[$row]}" | fold -w1); do press "$key"; done
    done
    press Return
done
hear "Congratulations!.*Zoe passed Exam! Mark 10 \(from 10\)" "the result view and the final mark"
echo "$check: the result view took the focus and the final mark was said"

results="$work/cwd/tkLib.dll"
record=$(tail -c 40 "$results" 2>/dev/null || true)
[ "${record:0:20}" = "$(printf '%-20s' Zoe)" ] ||
    fail "the results file names '${record:0:20}', not the typed Zoe alone"
[ "${record:25:3}" = "2  " ] || fail "the results file gives the level '${record:25:3}', not 2"
press Tab
hear "Menu push button" "Tab onto the result view's Menu"
press Return
hear "Pelorin +frame.*Exam push button" "the main menu after Menu, on Exam"
press Return
# The menu gives the focus back to Exam, where it was when the exam began; Orca says so as the
# window comes back, and the next Tab goes on to Results.
hear "Pelorin - Exam menu frame.*Exam push button" "the exam menu again, on Exam"
press Tab
hear "Results push button" "Tab onto Results"
press Return
hear "Pelorin - Results frame" "the results screen opening"
press Tab
hear "Zoe" "Tab onto the first row"
echo "$check: the results file and the results screen give Zoe, level 2"

kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
