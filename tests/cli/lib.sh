# shellcheck shell=bash disable=SC2154,SC2034  # the caller sets work, kFiles..., reads out, err
# What the tests of the program without windows share. The sourcing script sets `work` (its
# scratch folder), `wine_run` (scripts/wine-run.sh, or empty on Linux), `kFiles` (the game's
# four files) and `sample_game` (the original game).

# The folder as the program is given it: a Windows path under Wine.
native() {
    if [ -n "$wine_run" ]; then
        printf 'Z:%s' "${1//\//\\}"
    else
        printf '%s' "$1"
    fi
}
separator() {
    if [ -n "$wine_run" ]; then printf '\\'; else printf '/'; fi
}

# Runs PROGRAM with the arguments; sets status, out and err (carriage returns of the Windows
# console dropped).
run_with() {
    local program=$1
    shift
    status=0
    if [ -n "$wine_run" ]; then
        "$wine_run" "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
        sed -i 's/\r$//' "$work/out" "$work/err"
    else
        # No display: the program without windows must not need one.
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" \
            >"$work/out" 2>"$work/err" || status=$?
    fi
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# A copy of the original game in the scratch folder, named $1; prints its path.
fresh_game() {
    rm -rf "${work:?}/$1"
    cp -r "$sample_game" "$work/$1"
    printf '%s' "$work/$1"
}

# Everything in the scratch folder but the program's own output, with its bytes.
tree_sum() {
    (cd "$work" && find . -path ./out -prune -o -path ./err -prune -o -type f -print0 |
        sort -z | xargs -0 sha256sum)
}

same_files() {
    local folder=$1 reference=$2 f
    for f in "${kFiles[@]}"; do
        cmp -s "$folder/$f" "$reference/$f" || return 1
    done
}

passed=0
failed=0
failures=()

# Runs the case NAME (a command); counts it and shows what the program said when it fails.
check() {
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok   $name"
    else
        failed=$((failed + 1))
        failures+=("$name")
        echo "FAIL $name" >&2
        echo "  status: $status" >&2
        echo "  stdout: $(head -c 2000 "$work/out")" >&2
        echo "  stderr: $(head -c 2000 "$work/err")" >&2
    fi
}

# The count of the cases, and the exit status of the script.
finish_cases() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ] || {
        printf 'failed: %s\n' "${failures[@]}" >&2
        exit 1
    }
}
