#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds Lindrel and saves a picture of the main window on the bank statement
# sample, drawn under Xvfb: docs/screenshot.png (or the path given), and the
# same at twice the scale, docs/screenshot-2x.png (or the second path given);
# then the EBCDIC accounts sample with View > Hex on, at both scales:
# docs/screenshot-mainframe.png and docs/screenshot-mainframe-2x.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
out=$(readlink -f "${1:-$root/docs/screenshot.png}")
out2=$(readlink -f "${2:-$root/docs/screenshot-2x.png}")
tool="${BUILD_DIR:-$root/build}/bin/lindrel-screenshot"
xvfb-run -a -s "-screen 0 1024x768x24" "$tool" "$out"
echo "saved $out"
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2048x1536x24" "$tool" "$out2"
echo "saved $out2"
mf="$root/docs/screenshot-mainframe.png"
mf2="$root/docs/screenshot-mainframe-2x.png"
xvfb-run -a -s "-screen 0 1024x768x24" "$tool" --mainframe "$mf"
echo "saved $mf"
QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2048x1536x24" "$tool" --mainframe "$mf2"
echo "saved $mf2"
