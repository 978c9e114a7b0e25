#!/usr/bin/env bash
# The real program on a screen scaled to 200 % (QT_SCALE_FACTOR=2): the main menu is twice its
# size, its Exam oval is the picture drawn at twice the size, pixel for pixel, and the oval's
# edge is shaded smoothly rather than stepped in two-pixel stairs.
# Usage: scale_2x.sh path/to/pelorin
set -euo pipefail

program=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
oval="$here/../../assets/exam_violet@2x.bmp"
check="scale 2x"
shot=/tmp/pelorin-scale-2x-failure.png
scale=2
source "$here/x_session.sh"
source "$here/screens.sh"
start_x_session

# Keep the pointer off the window, so the oval shows its resting picture.
x xdotool mousemove 0 0
(cd "$work/cwd" && exec "${run_env[@]}" QT_SCALE_FACTOR=2 "$program") >"$work/app.log" 2>&1 &
app_pid=$!
wait_for_screen 'Pelorin ' 1168x912 "main menu twice its size"
menu=$win
sleep 1 # the first paint
echo "scale 2x: main menu 1168x912"

# Image1 lies at (3120, 4485) twips: (208, 299) pixels, (416, 598) on this screen.
x import -window "$menu" "$work/menu.png"
convert "$work/menu.png" -crop 324x214+416+598 +repage "$work/oval.png"
differing=$(compare -metric AE "$work/oval.png" "$oval" null: 2>&1 || true)
[ "$differing" = 0 ] || fail "the Exam oval on screen differs from exam_violet@2x.bmp in $differing pixels"
echo "scale 2x: the Exam oval is the picture drawn at twice the size"

# Per row: the first pixel from the left that is not white, and whether it is a shade between
# white and black (a smooth edge) rather than black (a stepped one). Rows where the picture's
# own edge bounds the oval are left out.
convert "$work/oval.png" -depth 8 txt:- | awk -F'[ ,:()]+' '
    NR > 1 && !($2 in edge) && !($1 == 0) {
        if ($3 != 255 || $4 != 255 || $5 != 255) {
            edge[$2] = $1
            colour[$2] = $3 "," $4 "," $5
        }
    }
    NR > 1 && $1 == 0 && ($3 != 255 || $4 != 255 || $5 != 255) { atBorder[$2] = 1 }
    END {
        for (y in edge) {
            if (y in atBorder) continue
            rows++
            if (colour[y] != "0,0,0") shaded++
            pair = y - y % 2
            if (y % 2 == 1 && (pair in edge) && !(pair in atBorder) &&
                edge[pair] == edge[y] && colour[pair] == colour[y]) alike++
        }
        printf "%d %d %d\n", rows, shaded, alike
    }' >"$work/edge.txt"
read -r rows shaded alike <"$work/edge.txt"
[ "$rows" -gt 100 ] || fail "found the oval's edge in only $rows rows"
[ $((shaded * 10)) -ge $((rows * 9)) ] ||
    fail "the oval's edge is shaded in only $shaded of $rows rows"
[ $((alike * 4)) -lt $((rows / 2)) ] ||
    fail "the oval's edge steps in pairs of rows ($alike of $((rows / 2)) pairs)"
echo "scale 2x: the oval's edge has in-between shades in $shaded of $rows rows, $alike two-pixel steps"
