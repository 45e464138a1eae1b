#!/usr/bin/env bash
# Fuzzing with libFuzzer.
#
#   scripts/fuzz.sh [SECONDS] [TARGET]
#
#   SECONDS  how long each target runs (default 60)
#   TARGET   fuzz_kalkula, fuzz_numbertext or fuzz_sesit (default: the first
#            two, one after the other)
#
# fuzz_kalkula opens the input as a Kalkula file the way the viewer does, walks
# every bill, part and item, saves, reopens, edits and saves again, and stops on
# any difference (fuzz/TRoundTripCheck.h says what is checked); fuzz_numbertext
# checks the number reader and writer; fuzz_sesit reads the input as a sheet
# (XLSX, ODS or CSV) the way the child process of the import of prices does.
#
# The script installs clang and libclang-rt-14-dev when missing (with the
# project's other packages, as scripts/setup.sh does), builds both targets into
# build-fuzz/ (clang, -DKALKULA_FUZZ=ON, ASan + UBSan), gathers the seed corpus
# into build-fuzz/seed/TARGET/ (samples/, tests/data/, tests/data/fuzz/ and
# fuzz/corpus/) and runs the target with the working corpus
# build-fuzz/corpus/TARGET/, which grows from run to run and is never committed.
# A run goes on after a finding (-fork=1: one fuzzing process at a time).
#
# Every crash, timeout, leak or out-of-memory input lands in
# build-fuzz/artifacts/TARGET/. Each is run again to learn what it found; for
# each different finding the smallest input is minimised (when the minimised
# one fails the same way) and copied to tests/data/fuzz/ as KIND-FINDING-HASH
# (KIND is kalkula, numbertext or sheet), and the script prints where. Commit such a
# file only once its fault is fixed: tst_fuzzregressions runs every file there
# and has to pass.
#
# Environment: JOBS (build jobs, default 2), MAX_LEN (bytes, default 65536),
# TIMEOUT (seconds per input, default 5), MINIMIZE_SECONDS (per finding,
# default 30; 0 keeps the inputs as found), KALKULA_FUZZ_IGNORE (findings
# that do not stop the fuzzing: prefixes of what the script prints under each
# finding, separated by ";", e.g. "reopen-fails;number-unread", to look past
# faults already known).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_PER_TARGET="${1:-60}"
TARGETS=("${2:-fuzz_kalkula}")
[ $# -lt 2 ] && TARGETS=(fuzz_kalkula fuzz_numbertext)
JOBS="${JOBS:-2}"
MAX_LEN="${MAX_LEN:-65536}"
TIMEOUT="${TIMEOUT:-5}"
MINIMIZE_SECONDS="${MINIMIZE_SECONDS:-30}"
BUILD="$ROOT/build-fuzz"
FOUND_DIR="$ROOT/tests/data/fuzz"

case "$SECONDS_PER_TARGET" in
    '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS] [fuzz_kalkula|fuzz_numbertext|fuzz_sesit]" >&2; exit 2 ;;
esac
for t in "${TARGETS[@]}"; do
    case "$t" in
        fuzz_kalkula | fuzz_numbertext | fuzz_sesit) ;;
        *) echo "unknown target $t (fuzz_kalkula, fuzz_numbertext, fuzz_sesit)" >&2; exit 2 ;;
    esac
done

# shellcheck source=setup.sh
source "$ROOT/scripts/setup.sh"
KALKULA_PACKAGES+=(clang libclang-rt-14-dev)
kalkula_install_packages

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" -DKALKULA_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target "${TARGETS[@]}"

# The fuzz target writes each input as a file here (tmpfs when there is one).
SHM=/dev/shm
[ -d "$SHM" ] && [ -w "$SHM" ] || SHM="${TMPDIR:-/tmp}"
KALKULA_FUZZ_DIR="$(mktemp -d "$SHM/kalkula-fuzz.XXXXXX")"
export KALKULA_FUZZ_DIR
trap 'rm -rf "$KALKULA_FUZZ_DIR"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

# Copies the seed inputs of a target into its seed folder.
gather_seeds() {
    local target="$1" seed="$BUILD/seed/$1" f
    rm -rf "$seed"
    mkdir -p "$seed"
    if [ "$target" = fuzz_kalkula ]; then
        for f in "$ROOT"/samples/*.Kalkula "$ROOT"/samples/*.xml "$ROOT"/tests/data/* \
                 "$ROOT"/tests/data/fuzz/kalkula-* "$ROOT"/fuzz/corpus/kalkula/*; do
            [ -f "$f" ] && cp "$f" "$seed/"
        done
    elif [ "$target" = fuzz_sesit ]; then
        for f in "$ROOT"/tests/data/sheets/* "$ROOT"/tests/data/fuzz/sheet-*; do
            [ -f "$f" ] && cp "$f" "$seed/"
        done
    else
        for f in "$ROOT"/tests/data/fuzz/numbertext-* "$ROOT"/fuzz/corpus/numbertext/*; do
            [ -f "$f" ] && cp "$f" "$seed/"
        done
    fi
    return 0
}

# Runs one input and prints what it finds as "finding<TAB>signature": the
# finding is a short name, the signature tells one fault from another.
# Prints "none" when the input no longer fails.
classify() {
    local binary="$1" input="$2" log line detail kind
    log="$(env -u KALKULA_FUZZ_IGNORE -u KALKULA_FUZZ_ONLY "$binary" -timeout="$TIMEOUT" "$input" 2>&1 >/dev/null)" \
        && { echo none; return; }
    # A check's own line; an assertion of a library prints the program's name too.
    if line="$(grep -m1 -E '^fuzz_(kalkula|numbertext|sesit): [a-z0-9-]+( |$)' <<<"$log")"; then
        # "fuzz_kalkula: kind [where] | detail": the part before " | " is the signature.
        detail="${line#*: }"
        printf '%s\t%s\n' "${detail%% *}" "${detail%% | *}"
    elif grep -q 'ERROR: LeakSanitizer' <<<"$log"; then
        printf 'leak\t%s\n' "leak: $(grep -m1 -E '^    #[0-9]+ .* in [A-Z]' <<<"$log" | sed -E 's/.* in //; s/:[0-9]+.*//')"
    elif line="$(grep -m1 -oE 'ERROR: AddressSanitizer: [a-zA-Z-]+' <<<"$log")"; then
        kind="asan-${line##* }"
        printf '%s\t%s\n' "$kind" "$kind: $(grep -m1 -E '^    #[0-9]+ .* in [A-Z]' <<<"$log" | sed -E 's/.* in //; s/:[0-9]+.*//')"
    elif line="$(grep -m1 'runtime error:' <<<"$log")"; then
        printf 'ubsan\t%s\n' "ubsan: $(sed -E 's/^[^ ]*\/([^/ ]+:[0-9]+):[0-9]+: /\1 /; s/ 0x[0-9a-f]+//g' <<<"$line")"
    elif grep -q 'SUMMARY: libFuzzer: timeout' <<<"$log"; then
        printf 'timeout\ttimeout\n'
    elif grep -q 'SUMMARY: libFuzzer: out-of-memory' <<<"$log"; then
        printf 'oom\toom\n'
    else
        printf 'crash\t%s\n' "crash: $(grep -m1 -E 'SUMMARY|Assertion|ASSERT' <<<"$log" | sed -E 's/0x[0-9a-f]+//g')"
    fi
}

# Sorts the artifacts of a run by what they found and copies one per finding.
collect() {
    local target="$1" binary="$BUILD/fuzz/$1" artifacts="$BUILD/artifacts/$1" prefix="${1#fuzz_}"
    [ "$prefix" = sesit ] && prefix=sheet
    local -A first=() count=()
    local f result kind signature
    mkdir -p "$FOUND_DIR"
    # Smallest first, so that each finding keeps its smallest input.
    while IFS= read -r f; do
        result="$(classify "$binary" "$f")"
        [ "$result" = none ] && continue
        signature="${result#*$'\t'}"
        count["$signature"]=$(( ${count["$signature"]:-0} + 1 ))
        [ -n "${first["$signature"]:-}" ] || first["$signature"]="$f"
    done < <(find "$artifacts" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \) \
                 -printf '%s %p\n' 2>/dev/null | sort -n | cut -d' ' -f2-)
    if [ ${#first[@]} -eq 0 ]; then
        echo "$target: no findings"
        return 0
    fi
    echo "$target: ${#first[@]} different finding(s):"
    for signature in "${!first[@]}"; do
        f="${first["$signature"]}"
        kind="$(classify "$binary" "$f" | cut -f1)"
        local input="$f" minimized="$artifacts/minimized-$(basename "$f")"
        if [ "$MINIMIZE_SECONDS" -gt 0 ] && [ "$kind" != timeout ] && [ "$kind" != oom ]; then
            # A finding of the check itself: minimised keeping exactly that finding.
            local only=""
            case "$kind" in asan-* | ubsan | leak | crash) ;; *) only="$signature" ;; esac
            env -u KALKULA_FUZZ_IGNORE KALKULA_FUZZ_ONLY="$only" "$binary" -minimize_crash=1 -max_total_time="$MINIMIZE_SECONDS" -timeout="$TIMEOUT" \
                -exact_artifact_path="$minimized" "$f" >/dev/null 2>&1 || true
            [ -s "$minimized" ] && [ "$(classify "$binary" "$minimized" | cut -f2-)" = "$signature" ] && input="$minimized"
        fi
        local name="$prefix-${kind//[^A-Za-z0-9_-]/-}-$(sha1sum "$input" | cut -c1-8)"
        cp "$input" "$FOUND_DIR/$name"
        printf '  %s  (%d input(s), %d bytes kept)\n    %s\n' "tests/data/fuzz/$name" "${count["$signature"]}" \
            "$(stat -c %s "$input")" "$signature"
    done
}

for target in "${TARGETS[@]}"; do
    gather_seeds "$target"
    corpus="$BUILD/corpus/$target"
    artifacts="$BUILD/artifacts/$target"
    mkdir -p "$corpus" "$artifacts" "$BUILD/tmp"
    dict=()
    [ "$target" = fuzz_kalkula ] && dict=(-dict="$ROOT/fuzz/kalkula.dict")
    [ "$target" = fuzz_sesit ] && dict=(-dict="$ROOT/fuzz/sesit.dict")
    echo "== $target for $SECONDS_PER_TARGET s (seeds $BUILD/seed/$target, corpus $corpus)"
    log="$BUILD/$target.log"
    TMPDIR="$BUILD/tmp" "$BUILD/fuzz/$target" "$corpus" "$BUILD/seed/$target" "${dict[@]}" \
        -max_len="$MAX_LEN" -timeout="$TIMEOUT" -max_total_time="$SECONDS_PER_TARGET" \
        -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -artifact_prefix="$artifacts/" >"$log" 2>&1 || true
    # The fork mode's status lines: "#N: cov: C ft: F corp: K exec/s E oom/timeout/crash: a/b/c time: Ts ...",
    # N counting the inputs run since the start.
    status="$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)"
    if [ -n "$status" ]; then
        awk '{ n = substr($1, 2) + 0; t = $13 + 0; printf "   %d inputs in %d s (%.0f/s), coverage %s, corpus %s, oom/timeout/crash %s\n", n, t, t ? n / t : 0, $3, $7, $11 }' <<<"$status"
    else
        tail -5 "$log"
    fi
    echo "   full log: $log"
    collect "$target"
done
