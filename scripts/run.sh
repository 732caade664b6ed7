#!/usr/bin/env bash
# Set-up, build, and a first look at the bundled sample layouts and data.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
bin=${BUILD_DIR:-$root/build}/bin
"$bin/lindrel-cli" list
echo
"$bin/lindrel-cli" show "$bin/bank-statement.ldf" "$root/samples/bank-statement.txt" --line 2
echo
"$bin/lindrel-cli" validate "$bin/bank-statement.ldf" "$root/samples/bank-statement.txt"
