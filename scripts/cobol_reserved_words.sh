#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Writes src/core/copybook/CobolReservedWords.inc: the words that GnuCOBOL
# reserves, its registers included, which a field name written into a
# copybook must not be. Words reserved only in some contexts (CELL, NAME,
# TITLE: screen and report clauses) are data names that compile, and stay. Run again after a GnuCOBOL update:
#   scripts/cobol_reserved_words.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/src/core/copybook/CobolReservedWords.inc
{
    echo "// Written by scripts/cobol_reserved_words.sh from \`cobc --list-reserved\`"
    echo "// ($(cobc --version | head -n 1)); do not edit."
    cobc --list-reserved | awk 'NR > 1 && $1 ~ /^[A-Z0-9][A-Z0-9-]*$/ && !/Context sensitive/ { print "\"" $1 "\"," }' | LC_ALL=C sort -u
} >"$out"
echo "wrote $(grep -c '^"' "$out") words to $out" >&2
