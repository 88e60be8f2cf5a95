#!/usr/bin/env bash
# Builds Qt's base module for 64-bit Windows from Debian's own source package
# and installs it into the folder given as $1 (made only when the build succeeds).
#
#   scripts/build-qt-mingw.sh <prefix> [<work folder>]
#
# The version is the host's Qt (moc, rcc and uic of qt6-base-dev-tools run on the
# build machine, so both sides must be the same release). Needs the mingw-w64
# -posix compilers, cmake, ninja and Debian's qt6-base-dev-tools; the source is
# fetched with apt-get through a private source list, so the machine's apt
# configuration is not touched. VEL_JOBS sets the parallel jobs (default 8).
set -euo pipefail

prefix=${1:?usage: build-qt-mingw.sh <prefix> [<work folder>]}
work=${2:-$prefix.work}
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VEL_JOBS:-8}

host_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)   # e.g. 6.4.2+dfsg-10
upstream=${host_version%%+*}
upstream=${upstream%%-*}
echo "Building Qt $upstream for mingw-w64 from Debian's qt6-base $host_version into $prefix"

mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/src"
: >"$work/apt/empty.list"
cat >"$work/apt/parts/bookworm-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_private=(-o "Dir::Etc::SourceList=$work/apt/empty.list"
             -o "Dir::Etc::SourceParts=$work/apt/parts"
             -o "Dir::State::Lists=$work/apt/lists")

orig="$work/src/qt6-base_${upstream}+dfsg.orig.tar.xz"
if [ ! -s "$orig" ]; then
    apt-get "${apt_private[@]}" -q update
    # apt's download sandbox user must be able to write the folder.
    chmod 0777 "$work/src"
    (cd "$work/src" && apt-get "${apt_private[@]}" -q source --download-only "qt6-base=$host_version")
fi
[ -s "$orig" ] || { echo "error: $orig was not fetched" >&2; exit 1; }

rm -rf "$work/qtbase" "$work/build" "$prefix.partial"
mkdir -p "$work/qtbase"
tar -xJf "$orig" -C "$work/qtbase" --strip-components=1

# The dfsg source lacks the wintab headers, hence no tablet events; OpenGL stays
# on because the windows platform plugin needs it.
cmake -S "$work/qtbase" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$work=." \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF
cmake --build "$work/build" -j "$jobs"
cmake --install "$work/build"

rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
rm -rf "$work/build" "$work/qtbase"
echo "Qt for mingw-w64 installed in $prefix"
