#!/usr/bin/env bash
# Kills the crash driver with SIGKILL at random moments while it saves the results file and the
# settings file, and after every kill checks both files byte for byte against the saves the driver
# noted: each must be whole (old or new), no noted save may be lost, and nothing but one
# temporary file per file (that of the killed save) may lie beside them. Ends with one clean save,
# after which nothing may be left.
#   bash tests/crash/kill_test.sh <pelorin_crash_driver> [kills] [time limit in seconds]
set -euo pipefail

driver=${1:?usage: kill_test.sh <pelorin_crash_driver> [kills] [seconds]}
kills=${2:-600}
limit=${3:-300}
folder=$(mktemp -d "${TMPDIR:-/tmp}/pelorin-crash-XXXXXX")
trap 'rm -rf "$folder"' EXIT

"$driver" init "$folder"
declare -A during=([results]=0 [settings]=0 [between]=0)
torn=0
lost=0
most_temps=0
done_kills=0
start=$SECONDS
while ((done_kills < kills && SECONDS - start < limit)); do
    "$driver" run "$folder" &
    pid=$!
    # 1 to 40 ms: from start-up to many saves in, landing anywhere inside a save.
    sleep "0.0$(printf '%02d' $((RANDOM % 40 + 1)))"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    done_kills=$((done_kills + 1))
    if ! finding=$("$driver" check "$folder"); then
        echo "kill $done_kills: $finding" >&2
    fi
    [[ $finding =~ killed=([a-z]+) ]] && during[${BASH_REMATCH[1]}]=$((${during[${BASH_REMATCH[1]}]} + 1))
    [[ $finding == *TORN* ]] && torn=$((torn + 1))
    [[ $finding == *LOST* ]] && lost=$((lost + 1))
    [[ $finding =~ temps=([0-9]+) ]] && ((BASH_REMATCH[1] > most_temps)) &&
        most_temps=${BASH_REMATCH[1]}
done

"$driver" once "$folder"
final=$("$driver" check "$folder") || true
[[ $final =~ temps=([0-9]+) ]]
left=${BASH_REMATCH[1]}
results=$(grep -c '^R' "$folder/notes.log" || true)
settings=$(grep -c '^S' "$folder/notes.log" || true)

echo "kills: $done_kills (during a results save: ${during[results]}, during a settings save:" \
    "${during[settings]}, between saves: ${during[between]})"
echo "saves noted: $results results, $settings settings"
echo "torn files: $torn, lost writes: $lost, most temporary files after a kill: $most_temps," \
    "temporary files left after the last save: $left"
# A slow machine may stop at the time limit; half the kills still say enough.
if ((torn > 0 || lost > 0 || most_temps > 2 || left > 0 || done_kills * 2 < kills)); then
    echo "crash test FAILED ($done_kills of $kills kills done in at most ${limit}s)" >&2
    exit 1
fi
echo "crash test passed"
