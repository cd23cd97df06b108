#!/usr/bin/env bash
# Builds the Debian package piecework_<version>_<arch>.deb of this tree and
# checks it (tools/check-package.sh). Installs what is missing and builds
# the program as tools/setup.sh does (the tests' build is reused).
# Usage: tools/package.sh [folder]   (default: the build's "package" folder)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh"
build=${BUILD_DIR:-$top/build}
out=$(mkdir -p "${1:-$build/package}" && cd "${1:-$build/package}" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$out/piecework_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
# The program stripped, its files, and Depends from dpkg-shlibdeps with the
# packages it loads by name (packaging/CMakeLists.txt).
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log" >&2; exit 1; }
[ -f "$deb" ] || { echo "cpack made no $deb" >&2; cat "$out/cpack.log" >&2; exit 1; }
echo "Built $deb"
"$top/tools/check-package.sh" "$deb"
