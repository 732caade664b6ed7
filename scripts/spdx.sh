#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Every source file of Lindrel starts with its licence's SPDX line, in the
# comment form of its language: the first line of C, C++ and JavaScript,
# CMake files, COBOL programs, and shell or Python scripts without "#!"; the
# line after "#!" where a script has one. Nothing else goes with it: LICENSE
# holds the text. COBOL's line, "*>" in column 7, is a comment in fixed and
# in free form alike. Copybooks (.cpy) are data that tests read, not sources.
#
# Usage: spdx.sh          adds the line to every file that lacks it
#        spdx.sh --check  lists the files that lack it and fails (exit 1) if any
#
# The files are those that git knows in the source tree (tracked, or new and
# not ignored), else every file below it; the fuzzers' seed inputs are data.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
case "${1:-}" in
    --check) check=true ;;
    "") ;;
    *) echo "usage: $0 [--check]" >&2; exit 64 ;;
esac

id="SPDX-License-Identifier: Apache-2.0"

# The comment that holds the line for the file $1, or nothing for a file that
# is not a source file.
comment() {
    case "$1" in
        tests/fuzz/corpus/*) ;;
        *.c | *.cc | *.cpp | *.h | *.hpp | *.js | *.mjs | *.cjs) echo "// $id" ;;
        CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | .ci/*) echo "# $id" ;;
        *.cbl | *.cob) echo "      *> $id" ;;
        *)
            # A script without an extension: by its "#!" line.
            if head -n 1 "$root/$1" 2>/dev/null | grep -Eq '^#!.*(sh|bash|python3?)( |$)'; then
                echo "# $id"
            fi
            ;;
    esac
}

files() {
    if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$root" ls-files --cached --others --exclude-standard
    else
        (cd "$root" && find . -type f ! -path './build*' ! -path './.git/*' | sed 's|^\./||')
    fi
}

missing=0
while IFS= read -r f; do
    [ -f "$root/$f" ] || continue # deleted, not yet committed
    line=$(comment "$f")
    [ -n "$line" ] || continue
    path=$root/$f
    first=$(head -n 1 "$path")
    if [[ $first == '#!'* ]]; then
        at=2
    else
        at=1
    fi
    [ "$(sed -n "${at}p" "$path")" = "$line" ] && continue
    if $check; then
        echo "$f: line $at is not \"$line\"" >&2
        missing=$((missing + 1))
        continue
    fi
    tmp=$(mktemp "$path.XXXXXX")
    if [ "$at" = 2 ]; then
        { printf '%s\n%s\n' "$first" "$line"; tail -n +2 "$path"; } >"$tmp"
    else
        { printf '%s\n' "$line"; cat "$path"; } >"$tmp"
    fi
    chmod --reference="$path" "$tmp"
    mv "$tmp" "$path"
    echo "added to $f"
done < <(files)

if $check && [ "$missing" -gt 0 ]; then
    echo "$missing file(s) without the licence's SPDX line: run scripts/spdx.sh" >&2
    exit 1
fi
