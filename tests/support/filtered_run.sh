#!/usr/bin/env bash
# Runs a GoogleTest program on a filter of patterns separated by ':', and fails when any one
# pattern names no test: a renamed suite must not turn its run silently green.
#   filtered_run.sh PROGRAM FILTER
set -euo pipefail
program=$1
filter=$2
IFS=: read -ra patterns <<<"$filter"
for pattern in "${patterns[@]}"; do
    # Test names are the listing's indented lines.
    listed=$("$program" --gtest_list_tests --gtest_filter="$pattern")
    if ! grep -q '^  ' <<<"$listed"; then
        echo "no test matches $pattern" >&2
        exit 1
    fi
done
exec "$program" --gtest_brief=1 --gtest_filter="$filter"
