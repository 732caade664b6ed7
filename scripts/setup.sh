#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages that building, testing and running Lindrel
# need, only those that are missing. Non-interactive; waits for the dpkg lock.
# Then DuckDB for the tests, from the npm registry, into the build folder.
# Usage: setup.sh [--fuzz]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
packages=(g++ cmake make pkg-config qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          zlib1g-dev fonts-dejavu-core xvfb xauth python3-openpyxl
          sqlite3 postgresql dpkg-dev appstream desktop-file-utils lintian nodejs
          clang-format clang-tidy gnucobol3 devscripts)
# The fuzz targets need clang and the fuzzer's runtime; only for fuzzing
# (--fuzz or LINDREL_FUZZ=1) and in CI.
if [ "${1:-}" = --fuzz ] || [ "${LINDREL_FUZZ:-}" = 1 ] || [ "${CI:-}" = true ]; then
    packages+=(clang libfuzzer-14-dev libclang-rt-14-dev)
fi
# npm comes with some builds of nodejs and in a package of its own in others.
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}" >&2
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

# DuckDB for the engine tests: @duckdb/node-api at the version that
# tests/duckdb/package.json pins, with its prebuilt library, which comes
# inside the npm package of the platform (no install script runs, and DuckDB
# fetches nothing when it runs). Into the build folder, off the source tree.
duckdb=${BUILD_DIR:-$root/build}/duckdb
if ! cmp -s "$root/tests/duckdb/package.json" "$duckdb/package.json" ||
    [ ! -e "$duckdb/node_modules/@duckdb/node-api/package.json" ]; then
    echo "installing @duckdb/node-api into $duckdb" >&2
    mkdir -p "$duckdb"
    cp "$root/tests/duckdb/package.json" "$duckdb/package.json"
    (cd "$duckdb" && npm install --ignore-scripts --no-package-lock --no-audit --no-fund \
        --loglevel=error >&2)
fi
