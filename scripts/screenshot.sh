#!/usr/bin/env bash
# Builds Lindrel and saves a picture of the main window on the bank statement
# sample, drawn under Xvfb: docs/screenshot.png (or the path given).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
out=$(readlink -f "${1:-$root/docs/screenshot.png}")
xvfb-run -a -s "-screen 0 1024x768x24" "${BUILD_DIR:-$root/build}/bin/lindrel-screenshot" "$out"
echo "saved $out"
