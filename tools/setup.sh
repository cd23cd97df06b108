#!/usr/bin/env bash
# Installs the Debian packages the project builds, runs and tests with, and
# configures and builds it. Quiet and quick when everything is already there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-charts-dev qt6-translations-l10n libqt6sql6-odbc
  unixodbc unixodbc-dev odbc-postgresql libsqliteodbc
  postgresql postgresql-client postgresql-server-dev-15
  libxlsxwriter-dev libgtest-dev googletest
  locales fonts-dejavu-core xvfb x11-apps imagemagick poppler-utils xdg-utils unzip
  # the Debian package and its checks (tools/package.sh)
  librsvg2-bin dpkg-dev lintian desktop-file-utils fontconfig man-db mmdebstrap iproute2 socat
)

sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The workshop's desktops speak Russian: the tests start the program under
# ru_RU.UTF-8 as well as under no language setting.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  $sudo sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU\.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi

build=${BUILD_DIR:-$top/build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" -- --no-print-directory 2>&1 | grep -v -E '^\[ *[0-9]+%\]|^(Consolidate|Scanning|Automatic|Built target)' || true
# The grep above only thins the output: fail on a broken build here.
cmake --build "$build" -j"$(nproc)" >/dev/null
