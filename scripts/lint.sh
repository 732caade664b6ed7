#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The code's habits, checked: every C++ file of the repository formatted as
# .clang-format says, and its names and its bugprone and performance checks
# as .clang-tidy says. Needs a configured build (compile_commands.json) in
# build/ or $BUILD_DIR; run by .ci/run after the build, and by hand before a
# commit. Fails, listing the faults, on the first check that finds one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cd "$root"

# The files that git knows: the same set in a fresh clone as here, without
# the build trees or anything generated.
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')

echo "clang-format: ${#sources[@]} files" >&2
clang-format --dry-run -Werror "${sources[@]}"

# Names: the translation units of the build that are ours, each with the
# headers of ours it includes. The check reports warnings; any is a fault.
if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint.sh: no $build/compile_commands.json: configure the build first" >&2
    exit 2
fi
ours="^$root/(src|tests|bench|tools)/"
echo "clang-tidy: the translation units of $build" >&2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
# The compiler's own warnings are the build's to report (-Werror there, with
# GCC's rules): -w keeps clang's from being counted here.
run-clang-tidy -p "$build" -quiet -j "$(nproc)" -extra-arg=-w -header-filter="$ours" "$ours" >"$log" 2>&1 ||
    status=$?
if [ "$status" -ne 0 ] || grep -q -E '(warning|error):' "$log"; then
    grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
    echo "lint.sh: clang-tidy found what .clang-tidy checks: names, bugs, slow code" >&2
    exit 1
fi
