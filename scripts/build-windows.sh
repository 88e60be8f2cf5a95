#!/usr/bin/env bash
# Cross-builds Veltrum for 64-bit Windows on Debian 12 and packs
# dist/veltrum-windows-x64.zip (veltrum.exe and veltrum-report.exe with the Qt DLLs
# and plugins they need, the licences) and dist/veltrum-setup-x64.exe, the per-user
# setup of the same files (windows/setup.nsi, built with NSIS).
# Also builds the Windows test programs (run them with scripts/test-windows.sh),
# unless VEL_WIN_TESTS=0.
#
# Qt for mingw-w64 comes from, in this order:
#   VEL_QT_MINGW_ARCHIVE  a .tar.xz holding qt6-mingw/ (as ../shared/cache/ has one);
#   <checkout>/../shared/cache/qt6-base-6.4.2-mingw-w64-x86_64.tar.xz when present, or
#   the same beside the local repository the checkout was cloned from;
#   otherwise it is built once from Debian's qt6-base source package
#   (scripts/build-qt-mingw.sh, about 10 minutes on many cores) into
#   VEL_CACHE_DIR (default ${XDG_CACHE_HOME:-~/.cache}/veltrum), outside the checkout.
# VEL_JOBS sets the parallel jobs (default: the processors, at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)

scripts/setup.sh windows

jobs=${VEL_JOBS:-$(nproc)}
((jobs > 8)) && jobs=8
export VEL_JOBS=$jobs
cache=${VEL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrum}
mkdir -p "$cache"

# --- Qt for mingw-w64 -------------------------------------------------------
archive=${VEL_QT_MINGW_ARCHIVE:-}
# Beside the checkout, or beside the local repository it was cloned from (a CI clone
# lives elsewhere but comes from the project's own checkout).
origin=$(git -C "$checkout" config --get remote.origin.url 2>/dev/null || true)
origin=${origin%/}; origin=${origin%/.git}
for root in "$checkout" "$origin"; do
    [ -n "$archive" ] && break
    [ -n "$root" ] && [ -d "$root" ] || continue
    shared_archive="$root/../shared/cache/qt6-base-6.4.2-mingw-w64-x86_64.tar.xz"
    if [ -f "$shared_archive" ]; then archive=$shared_archive; fi
done

if [ -n "$archive" ]; then
    [ -f "$archive" ] || { echo "error: no Qt archive at $archive" >&2; exit 1; }
    # One unpacked copy per archive content.
    sum=$(sha256sum "$archive" | cut -c1-16)
    qt="$cache/qt6-mingw-$sum/qt6-mingw"
    if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
        echo "Unpacking $archive into $cache/qt6-mingw-$sum"
        rm -rf "$cache/qt6-mingw-$sum.partial"
        mkdir -p "$cache/qt6-mingw-$sum.partial"
        tar -xJf "$archive" -C "$cache/qt6-mingw-$sum.partial"
        rm -rf "$cache/qt6-mingw-$sum"
        mv "$cache/qt6-mingw-$sum.partial" "$cache/qt6-mingw-$sum"
    fi
else
    qt="$cache/qt6-mingw-source/qt6-mingw"
    if [ ! -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ]; then
        echo "No Qt archive given: building Qt from Debian's source package (once per machine)"
        start=$(date +%s)
        scripts/build-qt-mingw.sh "$qt" "$cache/qt6-mingw-source/work"
        echo "Qt built in $(( ($(date +%s) - start) / 60 )) minutes"
    fi
fi
[ -f "$qt/lib/cmake/Qt6/Qt6Config.cmake" ] || { echo "error: no Qt for mingw in $qt" >&2; exit 1; }

# --- Veltrum ----------------------------------------------------------------
# -O2 as on Linux: GCC 12 warns falsely (-Wrestrict) inside std::string at -O3.
build=${VEL_WIN_BUILD_DIR:-build-win}
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$checkout/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DVEL_QT_MINGW_PREFIX="$qt" \
    -DCMAKE_PREFIX_PATH="$qt" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DVEL_BENCH=OFF
cmake --build "$build" -j "$jobs" --target veltrum veltrum-report veltrum-pdf
if [ "${VEL_WIN_TESTS:-1}" = 1 ]; then
    cmake --build "$build" -j "$jobs"
fi

# --- The zip: the executables, the DLLs they load, the two plugins, the licences
runtime_dirs=("$qt/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")"
              /usr/x86_64-w64-mingw32/lib)
stage="$build/dist/veltrum"
rm -rf "$stage"
mkdir -p "$stage/platforms" "$stage/styles" dist
cp "$build/veltrum.exe" "$build/veltrum-report.exe" "$stage/"
# The report tool's PDF writer, opened only for a PDF, draws on Qt's offscreen platform.
cp "$build/veltrum-pdf.dll" "$stage/"
cp "$qt/plugins/platforms/qoffscreen.dll" "$stage/platforms/"
# Windows' own line ends, so that any editor shows them as lines.
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed 's/$/\r/' THIRD-PARTY-NOTICES.txt >"$stage/THIRD-PARTY-NOTICES.txt"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"

# Every DLL that a packed file imports and that is not part of Windows itself:
# found in Qt's bin/ or the mingw runtime, followed until nothing new turns up.
find_dll() {
    local d
    for d in "${runtime_dirs[@]}"; do
        [ -f "$d/$1" ] && { echo "$d/$1"; return 0; }
    done
    return 1
}
queue=("$stage/veltrum.exe" "$stage/veltrum-report.exe" "$stage/veltrum-pdf.dll"
       "$stage/platforms/qoffscreen.dll" "$stage/platforms/qwindows.dll" "$stage/styles/qwindowsvistastyle.dll")
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    while read -r dll; do
        [ -f "$stage/$dll" ] && continue
        if source=$(find_dll "$dll"); then
            cp "$source" "$stage/$dll"
            queue+=("$stage/$dll")
        fi
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Debug sections are of no use to a user and make up most of the runtime DLLs.
find "$stage" -name '*.exe' -o -name '*.dll' | while read -r f; do
    x86_64-w64-mingw32-strip --strip-unneeded "$f"
done
rm -f dist/veltrum-windows-x64.zip
(cd "$build/dist" && zip -q -r -X "$checkout/dist/veltrum-windows-x64.zip" veltrum)
echo "Packed dist/veltrum-windows-x64.zip ($(du -h dist/veltrum-windows-x64.zip | cut -f1)):"
unzip -l dist/veltrum-windows-x64.zip

# --- The setup: the same files, installed per user ------------------------------
# The version is the project's, as CMake holds it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "error: no project version in $build/CMakeCache.txt" >&2; exit 1; }
IFS=. read -r -a parts <<<"$version.0.0.0"
version4="${parts[0]}.${parts[1]}.${parts[2]}.${parts[3]}"
# What the uninstaller removes: the files of this package by name, never a folder
# with what the user keeps beside them.
files="$build/dist/setup-files.nsh"
{
    echo '!macro VEL_DELETE_FILES'
    (cd "$stage" && find . -type f | sort) | while read -r f; do
        f=${f#./}
        echo "    Delete \"\$INSTDIR\\${f//\//\\}\""
    done
    echo '!macroend'
} >"$files"
size_kb=$(du -sk "$stage" | cut -f1)
rm -f dist/veltrum-setup-x64.exe
makensis -V2 -NOCD -DVEL_VERSION="$version" -DVEL_VERSION4="$version4" \
    -DVEL_STAGE="$(realpath "$stage")" -DVEL_FILES="$(realpath "$files")" \
    -DVEL_ICON="$checkout/ui/icons/veltrum.ico" -DVEL_SIZE_KB="$size_kb" \
    -DVEL_OUT="$checkout/dist/veltrum-setup-x64.exe" windows/setup.nsi
echo "Made dist/veltrum-setup-x64.exe ($(du -h dist/veltrum-setup-x64.exe | cut -f1))"
