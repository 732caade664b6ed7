#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Set-up, build, the Debian package (which a test unpacks) and every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/package.sh"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$(nproc)"
