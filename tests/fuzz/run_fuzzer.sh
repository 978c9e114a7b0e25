#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one fuzzer for a while from its seed corpus (and its dictionary, where it has one). A crash
# or a broken property fails the run and leaves the input beside the log.
#   run_fuzzer.sh <fuzzer> <name> <seconds> <seed corpus> <folder for the corpus, log and finds>
set -euo pipefail

fuzzer=$1 name=$2 seconds=$3 seeds=$4 out=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$out/corpus/$name"
dictionary=()
[ -f "$here/$name.dict" ] && dictionary=("-dict=$here/$name.dict")
# The results fuzzer saves a file per run: memory rather than the disk where there is some.
fuzz_tmp=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && fuzz_tmp=/dev/shm
log="$out/$name.log"
if ! TMPDIR="$fuzz_tmp" "$fuzzer" "$out/corpus/$name" "$seeds" "${dictionary[@]}" \
    -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/$name-" >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzzing $name FAILED (log: $log)" >&2
    exit 1
fi
echo "$name: $(grep -m1 -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')" \
    "executions in $seconds s, nothing found"
