#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Configures and builds Lindrel into build/ (or $BUILD_DIR). Extra arguments go
# to CMake's configure step. LINDREL_WERROR=ON in the environment makes every
# warning an error (CI sets it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DLINDREL_WERROR="${LINDREL_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
