#!/bin/sh
# The menu's launcher on a stand-in for the program: which folder Pelorin starts in, made when
# missing, what happens when it cannot be used, and that the arguments reach the program whole.
# Usage: launcher_test.sh path/to/pelorin-launcher relative/path/from/its/folder/to/bindir
set -u
launcher=$1
to_bindir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0

# The launcher where an installation puts it, and a program beside it that reports its working
# folder and its arguments.
mkdir -p "$work/prefix/libexec/pelorin"
cp "$launcher" "$work/prefix/libexec/pelorin/pelorin-launcher"
bindir=$(cd "$work/prefix/libexec/pelorin" && mkdir -p "$to_bindir" && cd "$to_bindir" && pwd)
cat >"$bindir/pelorin" <<'PROGRAM'
#!/bin/sh
pwd >"$REPORT"
for argument in "$@"; do echo "argument: $argument" >>"$REPORT"; done
PROGRAM
chmod +x "$bindir/pelorin" "$work/prefix/libexec/pelorin/pelorin-launcher"
export REPORT="$work/report"
# Every argument reaches the program as it was given, a blank and all.
given=$(printf 'argument: --version\nargument: my results.txt')

check() {
    name=$1
    expected=$2
    shift 2
    rm -f "$REPORT"
    (cd "$work/start" && env -i REPORT="$REPORT" PATH=/usr/bin:/bin "$@" \
        "$work/prefix/libexec/pelorin/pelorin-launcher" --version "my results.txt") \
        2>"$work/stderr"
    if [ "$(head -n 1 "$REPORT" 2>/dev/null)" = "$expected" ] &&
        [ "$(tail -n +2 "$REPORT")" = "$given" ]; then
        passes=$((passes + 1))
    else
        echo "FAILED: $name: started in '$(head -n 1 "$REPORT" 2>/dev/null)'," \
            "expected '$expected'; given: $(tail -n +2 "$REPORT" 2>/dev/null | tr '\n' '|');" \
            "stderr: $(cat "$work/stderr")" >&2
        failures=$((failures + 1))
    fi
}

mkdir -p "$work/start" "$work/home" "$work/with space"
check "XDG_DATA_HOME" "$work/data/Pelorin" HOME="$work/home" XDG_DATA_HOME="$work/data"
[ "$(stat -c %a "$work/data/Pelorin")" = 700 ] || {
    echo "FAILED: the new folder is not private to its user" >&2
    failures=$((failures + 1))
}
check "default" "$work/home/.local/share/Pelorin" HOME="$work/home"
check "empty XDG_DATA_HOME" "$work/home/.local/share/Pelorin" HOME="$work/home" XDG_DATA_HOME=
check "relative XDG_DATA_HOME" "$work/home/.local/share/Pelorin" HOME="$work/home" \
    XDG_DATA_HOME=relative/data
check "blank in the path" "$work/with space/.local/share/Pelorin" HOME="$work/with space"

# Results already there stay as they are.
echo results >"$work/home/.local/share/Pelorin/tkLib.dll"
check "existing folder" "$work/home/.local/share/Pelorin" HOME="$work/home"
[ "$(cat "$work/home/.local/share/Pelorin/tkLib.dll")" = results ] || {
    echo "FAILED: the existing results file was touched" >&2
    failures=$((failures + 1))
}

# A file where the folder should be: the program still starts, where it was started, and says so.
mkdir -p "$work/blocked"
echo not-a-folder >"$work/blocked/Pelorin"
check "unusable folder" "$work/start" HOME="$work/home" XDG_DATA_HOME="$work/blocked"
grep -q "cannot use $work/blocked/Pelorin" "$work/stderr" || {
    echo "FAILED: no message about the unusable folder" >&2
    failures=$((failures + 1))
}
check "no HOME" "$work/start"

echo "launcher: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
