#!/usr/bin/env bash
# Checks that every C++ file of the repository follows its .clang-format; lists the ones
# that do not and ends with status 1. Generated sources are left out: their tool writes them.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    format them in place
set -euo pipefail
cd "$(dirname "$0")/.."
# The source folders (not the build folders beside them).
mapfile -t files < <(find app bench control core fuzz platform report storage tests tools ui \
    -name build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print | grep -v '\.generated\.' | sort)
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
    echo "These files do not follow .clang-format (scripts/check-format.sh --fix formats them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "check-format: ${#files[@]} files follow .clang-format"
