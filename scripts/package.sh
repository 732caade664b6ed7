#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package of Lindrel into build/ (or $BUILD_DIR): installed
# under /usr, with the dependencies that dpkg-shlibdeps finds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/build.sh" -DCMAKE_INSTALL_PREFIX=/usr "$@"
cd "$build"
rm -f lindrel_*.deb
cpack -G DEB >/dev/null
ls "$build"/lindrel_*.deb
