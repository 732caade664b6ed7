#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Configures and builds Lindrel into build/ (or $BUILD_DIR). Extra arguments go
# to CMake's configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
