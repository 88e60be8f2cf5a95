#!/usr/bin/env bash
# Sets everything up, checks that the sources follow .clang-format, and runs every
# test: the unit, GUI and end-to-end tests of a
# normal build, then the same (less end-to-end) built with the sanitizers, then the
# Windows build and its tests under wine (VEL_WINDOWS=0 leaves those out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEL_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE e2e

if [ "${VEL_WINDOWS:-1}" != 0 ]; then
    scripts/test-windows.sh
fi
