#!/usr/bin/env bash
# Installs the Debian packages that Veltrum needs, only those that are missing.
#
#   scripts/setup.sh [GROUP...]   groups: build, desktop, test, windows, wine;
#                                 none given: build, desktop and test
#
# build:   compiling the program and running it on a desktop
# desktop: a virtual desktop (Xvfb, a window manager, a tray host, screenshots),
#          for running without a display and for the end-to-end tests
# test:    the unit, GUI and end-to-end tests and the benchmarks (needs desktop)
# windows: the cross-build for Windows and its zip and setup (scripts/build-windows.sh)
# wine:    the Windows tests under wine (scripts/test-windows.sh; needs desktop)
set -euo pipefail

build=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libx11-dev libxss-dev fonts-dejavu-core
)
# The user's return from an alarm on the X server's idle counter (SYNC, in libXext).
build+=(libxext-dev)
desktop=(xvfb openbox trayer xdotool x11-utils imagemagick)
# The report tool's tests read its calendar files back with the system's Python.
test=(libgtest-dev libgmock-dev libbenchmark-dev wmctrl python3-icalendar)
# scripts/check-format.sh holds the sources to the repository's .clang-format.
test+=(clang-format)
# Two real sync engines carry the shared folder of the several-machines test.
test+=(syncthing)
# The StatusNotifierItem test: a session bus of its own and a client to read it.
test+=(dbus libglib2.0-bin)
# The accessibility test: the AT-SPI bus and the system Python's client to walk it.
test+=(at-spi2-core python3-pyatspi)
# The timesheet's PDF read back by a real reader: pdftotext, pdfinfo, pdftoppm.
test+=(poppler-utils)
# bench/process.sh: its start watcher speaks to X itself (one case runs with a
# session bus of its own, from dbus above).
test+=(libxcb1-dev)
windows=(
    cmake ninja-build zip unzip xz-utils dpkg-dev
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    qt6-base-dev qt6-base-dev-tools googletest
    nsis
)
# icoutils: the tests read the executables' resources back with wrestool.
wine=(wine wine64 xauth icoutils)

(($#)) || set -- build desktop test
packages=()
for group in "$@"; do
    case $group in
    build) packages+=("${build[@]}") ;;
    desktop) packages+=("${desktop[@]}") ;;
    test) packages+=("${desktop[@]}" "${test[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    wine) packages+=("${desktop[@]}" "${wine[@]}") ;;
    *)
        echo "setup.sh: unknown group \"$group\" (build, desktop, test, windows, wine)" >&2
        exit 2
        ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    # Sorted and once each: a package may be named by two groups.
    mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sort -u)
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q -o DPkg::Lock::Timeout=600 "${missing[@]}"
fi
