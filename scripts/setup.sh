#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Lindrel
# need, only those that are missing. Non-interactive; waits for the dpkg lock.
# Usage: setup.sh [--fuzz]
set -euo pipefail
packages=(g++ cmake make pkg-config qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev
          libxlsxwriter-dev zlib1g-dev fonts-dejavu-core xvfb xauth python3-openpyxl
          sqlite3 postgresql dpkg-dev appstream desktop-file-utils gnucobol3)
# The fuzz targets need clang and the fuzzer's runtime; only for fuzzing
# (--fuzz or LINDREL_FUZZ=1) and in CI.
if [ "${1:-}" = --fuzz ] || [ "${LINDREL_FUZZ:-}" = 1 ] || [ "${CI:-}" = true ]; then
    packages+=(clang libfuzzer-14-dev libclang-rt-14-dev)
fi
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
