#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Usage: scripts/fuzz.sh [SECONDS]
# Builds the fuzz targets (clang++, ASan and UBSan) into build-fuzz/ (or
# $FUZZ_BUILD_DIR) and runs each for SECONDS (default 1800) on its corpus.
# New inputs go to build-fuzz/corpus/<target>, crashes to
# build-fuzz/crashes/<target>, each target's output to build-fuzz/<target>.log;
# the seed corpora in tests/fuzz/corpus stay as they are. FUZZ_TARGETS picks
# some of the targets; FUZZ_PARALLEL=1 runs them all at once rather than one
# after the other. FUZZ_CPU=1 counts SECONDS in processor time rather than
# wall time, so that a busy machine still gives every target its share: each
# target runs until it has used that much processor time. Exits non-zero when
# a target found a crash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-1800}
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
"$root/scripts/setup.sh" --fuzz
CXX=clang++ BUILD_DIR=$build "$root/scripts/build.sh" -DLINDREL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
targets=${FUZZ_TARGETS:-$(cd "$root/tests/fuzz/corpus" && echo *)}
# The files that the targets write go to memory where there is a tmpfs.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

fuzz_args() {
    local t=$1
    echo -dict="$root/tests/fuzz/lindrel.dict" -print_final_stats=1 -timeout=120 \
        -rss_limit_mb=2048 -artifact_prefix="$build/crashes/$t/"
}

# Runs one target; its CPU time goes to the end of its log.
run_target() {
    local t=$1 status=0
    mkdir -p "$build/corpus/$t" "$build/crashes/$t"
    if [ "${FUZZ_CPU:-}" = 1 ]; then
        run_target_for_cpu "$t"
        return
    fi
    local TIMEFORMAT="cpu: %U s user + %S s system, %R s elapsed"
    # shellcheck disable=SC2046
    { time "$build/fuzz/$t" -max_total_time="$seconds" $(fuzz_args "$t") \
        "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" >"$build/$t.log" 2>&1 || status=$?; } \
        2>>"$build/$t.time"
    return "$status"
}

# Runs one target until it has used $seconds of processor time, then stops it
# with SIGINT, which libFuzzer answers with its final statistics.
run_target_for_cpu() {
    local t=$1 status=0 ticks cpu=0 start=$SECONDS stopped=0
    ticks=$(getconf CLK_TCK)
    # shellcheck disable=SC2046
    "$build/fuzz/$t" $(fuzz_args "$t") \
        "$build/corpus/$t" "$root/tests/fuzz/corpus/$t" >"$build/$t.log" 2>&1 &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        # Fields 14 and 15 of the stat line: user and system time in ticks.
        cpu=$(awk -v t="$ticks" '{ printf "%d", ($14 + $15) / t }' "/proc/$pid/stat" 2>/dev/null || echo "$cpu")
        if [ "$cpu" -ge "$seconds" ]; then
            kill -INT "$pid" 2>/dev/null && stopped=1
            break
        fi
        sleep 5
    done
    wait "$pid" || status=$?
    # libFuzzer exits with 72 when it was interrupted.
    if [ "$stopped" = 1 ] && [ "$status" = 72 ]; then
        status=0
    fi
    echo "cpu: $cpu s user + system, $((SECONDS - start)) s elapsed" >>"$build/$t.time"
    return "$status"
}

report() {
    local t=$1 status=$2
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$build/$t.log" >&2
    fi
    echo "== $t: $(grep -E '^Done|run interrupted' "$build/$t.log" || echo 'did not finish'); $(tail -n 1 "$build/$t.time")" >&2
}

failed=()
# Waits for the run of a target and reports it.
finish() {
    local pid=$1 t=$2 status=0
    wait "$pid" || status=$?
    report "$t" "$status"
    [ "$status" -eq 0 ] || failed+=("$t")
}
running=()
for t in $targets; do
    run_target "$t" &
    if [ "${FUZZ_PARALLEL:-}" = 1 ]; then
        running+=("$!:$t")
    else
        finish "$!" "$t"
    fi
done
for r in ${running[@]+"${running[@]}"}; do
    finish "${r%%:*}" "${r#*:}"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found crashes in: ${failed[*]} (inputs in $build/crashes)" >&2
    exit 1
fi
echo "fuzzing found no crash" >&2
