#!/usr/bin/env bash
# Checks a built package of the program: its fields, its files, its menu
# entry, icon and manual page, its declared dependencies against what the
# program links and loads, lintian; then installs it with apt-get into a
# throwaway Debian root, starts it there against this machine's server and
# removes it again.
# Usage: tools/check-package.sh piecework_<version>_<arch>.deb
# PW_PACKAGE_ROOT=0 leaves out the throwaway root (it needs root and the
# Debian mirror; its base system is kept in /var/cache/piecework-package).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deb=$(realpath "$1")
build=${BUILD_DIR:-$top/build}
. "$top/tools/pg.sh"

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
work=$(mktemp -d /tmp/pw-package-check.XXXXXX)
root=""
database=""
netns=""
forwarder=""
cleanup() {
  [ -z "$forwarder" ] || kill "$forwarder" 2>/dev/null || true
  if [ -n "$netns" ]; then
    ip link del "pwh$$" 2>/dev/null || true
    ip netns del "$netns" 2>/dev/null || true
  fi
  if [ -n "$root" ]; then
    for m in "$root/proc" "$root/dev" "$root/var/cache/apt/archives"; do umount -l "$m" 2>/dev/null || true; done
    rm -rf --one-file-system "$root"
  fi
  if [ -n "$database" ]; then
    pg_sys -d postgres -c "DROP DATABASE IF EXISTS \"$database\" WITH (FORCE)" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# --- The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = piecework ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', the build's is $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
[ "$(basename "$deb")" = "piecework_${version}_${arch}.deb" ] || fail "file name $(basename "$deb")"
grep -q 'libsqliteodbc' <<<"$(field Suggests)" || fail "Suggests lacks libsqliteodbc"

# Every package named in Depends (alternatives too), one per line, with
# its version condition when it has one: "libqt6core6 >= 6.4.0".
declared=$(field Depends | tr ',|' '\n\n' | sed -E 's/^ *//; s/ *$//; s/ *\((>=|=) *([^)]*)\)/ \1 \2/' | grep -v '^$')
# Whether the Depends hold package $1, at least at version $2 when given.
declares() {
  local name=$1 min=${2:-} line
  while read -r line; do
    set -- $line
    [ "$1" = "$name" ] || continue
    [ -z "$min" ] && return 0
    [ $# -eq 3 ] && dpkg --compare-versions "$3" ge "$min" && return 0
  done <<<"$declared"
  return 1
}

# --- The files: exactly these, root's, nothing outside /usr.
icons=(16 22 24 32 48 64 128 256)
expected=(
  ./usr/bin/piecework
  ./usr/share/applications/piecework.desktop
  ./usr/share/icons/hicolor/scalable/apps/piecework.svg
  ./usr/share/man/man1/piecework.1.gz
  ./usr/share/doc/piecework/changelog.gz
  ./usr/share/doc/piecework/copyright
)
for s in "${icons[@]}"; do expected+=("./usr/share/icons/hicolor/${s}x${s}/apps/piecework.png"); done
listing=$(dpkg-deb -c "$deb")
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
[ "$files" = "$(printf '%s\n' "${expected[@]}" | sort)" ] \
  || fail "the files differ from those expected:$(diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$files") | grep '^[<>]' | tr '\n' ' ')"
awk '$2 != "root/root" {print $6}' <<<"$listing" | grep . && fail "files not owned by root"
awk '$6 == "./usr/bin/piecework" && $1 != "-rwxr-xr-x" {print}' <<<"$listing" | grep . && fail "the program's mode"

dpkg-deb -x "$deb" "$work/tree"
program="$work/tree/usr/bin/piecework"
readelf -S --wide "$program" | grep -qE '\.(symtab|debug_info) ' && fail "the program is not stripped"

# --- The version, one place: the program, the changelog, the manual page.
[ "$("$program" --version 2>&1)" = "piecework $version" ] || fail "piecework --version says '$("$program" --version 2>&1)'"
zcat "$work/tree/usr/share/doc/piecework/changelog.gz" | head -1 | grep -q "^piecework ($version) " || fail "the changelog's version"
zcat "$work/tree/usr/share/man/man1/piecework.1.gz" | grep -q "^\.TH PIECEWORK 1 .*\"piecework $version\"" || fail "the manual page's version"

# --- The icon: the SVG and each bitmap of its size.
for s in "${icons[@]}"; do
  png="$work/tree/usr/share/icons/hicolor/${s}x${s}/apps/piecework.png"
  [ -f "$png" ] || continue
  # A PNG's width and height: bytes 16 to 23, big-endian.
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$size" = "${s}x${s}" ] || fail "icon ${s}x${s} is $size"
done
grep -q '<svg' "$work/tree/usr/share/icons/hicolor/scalable/apps/piecework.svg" || fail "the SVG icon"

# --- The menu entry: valid, Russian, starting the program with its icon.
desktop="$work/tree/usr/share/applications/piecework.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
key() { sed -n "s/^$1=//p" "$desktop"; }
for k in Name Comment; do
  LC_ALL=C.UTF-8 grep -qP '\p{Cyrillic}' <<<"$(key "$k")" || fail "the menu entry's $k is not Russian: '$(key "$k")'"
done
[ "$(key Exec | awk '{print $1}')" = piecework ] || fail "the menu entry's Exec is '$(key Exec)'"
[ "$(key Icon)" = piecework ] || fail "the menu entry's Icon is '$(key Icon)'"

# --- The manual page: renders without warnings, in Russian, and documents
# every option that the program's help names.
man_page="$work/tree/usr/share/man/man1/piecework.1.gz"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=100 man --warnings -l "$man_page" 2>&1 >/dev/null || true)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
manual=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$man_page" 2>/dev/null | sed 's/\xe2\x88\x92/-/g; s/\xe2\x80\x90/-/g')
for heading in ИМЯ ОБЗОР ОПИСАНИЕ ПАРАМЕТРЫ; do grep -q "^$heading" <<<"$manual" || fail "the manual page lacks $heading"; done
options=$("$program" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "piecework --help names no options"
# Each in the section of the options, not only in the synopsis.
described=$(awk '/^ПАРАМЕТРЫ/ {on = 1; next} /^[^ ]/ {on = 0} on' <<<"$manual")
for o in $options; do
  grep -qE -- "$o([^a-z-]|$)" <<<"$described" || fail "the manual page does not describe $o among ПАРАМЕТРЫ"
done

# --- The dependencies. What the program links, as dpkg-shlibdeps finds it
# in the package's own binary: each with at least that version.
mkdir -p "$work/shlibs/debian" && touch "$work/shlibs/debian/control"
needed=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$program" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$needed" ] || fail "dpkg-shlibdeps found nothing"
while read -r name min; do
  [ -n "$name" ] || continue
  declares "$name" "$min" || fail "Depends lacks $name${min:+ (>= $min)}, which the program links"
done < <(tr ',' '\n' <<<"$needed" | sed -E 's/^ *//; s/\(>= *([^)]*)\)/\1/')
# What it loads by name at run time, found on this machine and traced to
# its package: Qt's ODBC driver and platforms, the driver registered as
# "PostgreSQL Unicode", the tool that registers it, Qt's Russian texts and
# the font that Cyrillic is drawn with.
driver=$(odbcinst -q -d -n "PostgreSQL Unicode" | sed -n 's/^Driver=//p')
[[ "$driver" = /* ]] || driver="/usr/lib/$multiarch/odbc/$driver"
plugins="/usr/lib/$multiarch/qt6/plugins"
loaded=(
  "$plugins/sqldrivers/libqsqlodbc.so"
  "$plugins/platforms/libqxcb.so"
  "$plugins/platforms/libqoffscreen.so"
  "$driver"
  "$(command -v odbcinst)"
  /usr/share/qt6/translations/qtbase_ru.qm
  "$(fc-match -f '%{file}' ':lang=ru')"
)
for f in "${loaded[@]}"; do
  owner=$(dpkg -S "$(realpath "$f")" 2>/dev/null | head -1 | cut -d: -f1) || true
  if [ -z "$owner" ]; then fail "no package holds $f"; continue; fi
  declares "$owner" || fail "Depends lacks $owner, which holds $f"
done

echo "Package checks done in ${SECONDS}s; lintian:"
# --- lintian: errors fail.
lintian_out=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian"
grep -v 'running with root privileges' <<<"$lintian_out" || true

# --- A throwaway Debian root: apt-get brings the dependencies, the program
# answers, reaches the login against this machine's server, the menu entry
# starts it, and removing the package leaves nothing of it behind.
if [ "${PW_PACKAGE_ROOT:-1}" != 0 ]; then
  cache=/var/cache/piecework-package
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  base="$cache/$codename-base.tar"
  if [ ! -s "$base" ]; then
    echo "Making the throwaway root's base system ($codename, once; kept in $base)"
    mkdir -p "$cache"
    # The sources this machine's apt uses (updates and security included),
    # as a fresh machine of its kind has them.
    sources=()
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
      [ -s "$f" ] && grep -qv '^\s*\(#\|$\)' "$f" && sources+=("$f")
    done
    mmdebstrap --quiet --variant=apt --format=tar "$codename" "$base.part" "${sources[@]}"
    mv "$base.part" "$base"
  fi
  # A root that already holds the dependencies of exactly these Depends
  # (kept from an earlier check after its removal of the package) saves
  # fetching and unpacking them again; otherwise apt-get brings them into
  # the base system.
  key=$( (field Depends; stat -c %Y "$base") | sha256sum | cut -c1-16)
  ready="$cache/$codename-dependencies-$key.tar"
  root=$(mktemp -d /tmp/pw-package-root.XXXXXX)
  if [ -s "$ready" ]; then tar -C "$root" -xf "$ready"; else tar -C "$root" -xf "$base"; fi
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
  # The packages apt-get fetches into the root are kept for the next check.
  mkdir -p "$cache/archives/partial"
  mount --bind "$cache/archives" "$root/var/cache/apt/archives"
  in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
  # What the root holds apart from the package manager's own records.
  snapshot() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
      -o -path ./var/cache -o -path ./var/log -o -path ./root \) -prune -o -print | sort)
  }
  echo "lintian done at ${SECONDS}s; the throwaway root:"
  cp "$deb" "$root/tmp/"
  [ -s "$ready" ] || in_root apt-get update -qq >/dev/null
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" >/dev/null 2>"$work/apt.err" || fail "apt-get install: $(cat "$work/apt.err")"
  echo "installed at ${SECONDS}s"
  in_root piecework --version | grep -qx "piecework $version" || fail "piecework --version in the root"
  in_root piecework --help >/dev/null || fail "piecework --help in the root"

  # A database of this machine's server, whose build stamp is older than
  # any build: the login's version check stamps it with the program's, so
  # a new stamp shows that the program reached the login.
  database="pwt_$$_package"
  pg_sys -d postgres -c "CREATE DATABASE \"$database\" TEMPLATE \"${PW_TEMPLATE:-pw_template}\"" >/dev/null
  # The workshop's computer has a network of its own, in which "localhost"
  # has no server and this machine's server is at another address: a
  # forwarder on this machine's end of a virtual link.
  netns="pwpkg$$"
  server=198.18.231.1
  ip netns add "$netns"
  ip netns exec "$netns" ip link set lo up
  ip link add "pwh$$" type veth peer name "pwn$$"
  ip link set "pwn$$" netns "$netns"
  ip addr add "$server/30" dev "pwh$$"
  ip link set "pwh$$" up
  ip netns exec "$netns" ip addr add 198.18.231.2/30 dev "pwn$$"
  ip netns exec "$netns" ip link set "pwn$$" up
  socat "TCP-LISTEN:$PG_PORT,bind=$server,fork,reuseaddr" "TCP:127.0.0.1:$PG_PORT" &
  forwarder=$!
  for i in $(seq 1 20); do
    ip netns exec "$netns" bash -c "exec 3<>/dev/tcp/$server/$PG_PORT" 2>/dev/null && break
    sleep 0.2
  done
  on_computer() { ip netns exec "$netns" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }
  reaches_login() {  # the command in the root, by "sh -c"
    pg_sys -d "$database" -c "update accounts_dep.ver set d = 19990101, t = 0" >/dev/null
    # ip, chroot, env and sh each become the next, so $! is the program.
    ip netns exec "$netns" chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root QT_QPA_PLATFORM=offscreen \
      sh -c "exec $1" >"$work/run.out" 2>&1 &
    local pid=$! i
    for i in $(seq 1 60); do
      if [ "$(pg_sys -d "$database" -tAc "select d from accounts_dep.ver")" != 19990101 ]; then
        kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
        return 0
      fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.5
    done
    kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
    cat "$work/run.out" >&2
    return 1
  }
  reaches_login "piecework $database $server" || fail "piecework $database $server did not reach the login"
  status=0
  on_computer piecework --check-month 2026-11 "$database" "$server" >/dev/null 2>"$work/check.err" || status=$?
  [ "$status" = 0 ] || [ "$status" = 3 ] || fail "--check-month in the root ended with $status: $(cat "$work/check.err")"
  # The menu entry as an administrator points it at the server, system-wide.
  mkdir -p "$root/usr/local/share/applications"
  sed "s|^Exec=.*|Exec=piecework $database $server|" "$root/usr/share/applications/piecework.desktop" \
    >"$root/usr/local/share/applications/piecework.desktop"
  entry_exec=$(sed -n 's/^Exec=//p' "$root/usr/local/share/applications/piecework.desktop")
  reaches_login "$entry_exec" || fail "the menu entry's command '$entry_exec' did not reach the login"
  rm -r "$root/usr/local/share/applications"
  [ -f "$root/usr/share/icons/hicolor/48x48/apps/piecework.png" ] || fail "the icon in the root"

  # Whatever the runs above wrote outside the package (the driver manager's
  # files, say) is not the package's to remove.
  before_purge=$(snapshot)
  in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq piecework >/dev/null 2>"$work/apt.err" \
    || fail "apt-get purge: $(cat "$work/apt.err")"
  after_purge=$(snapshot)
  left=$(comm -12 <(echo "$after_purge") <(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort))
  [ -z "$left" ] || fail "the removal left: $left"
  added=$(comm -13 <(echo "$before_purge") <(echo "$after_purge"))
  [ -z "$added" ] || fail "the removal added: $added"
  gone=$(comm -23 <(comm -23 <(echo "$before_purge") <(echo "$after_purge")) <(awk '{print $6}' <<<"$listing" | sed 's|/$||' | sort))
  [ -z "$gone" ] || fail "the removal took more than the package's files: $gone"
  in_root dpkg-query -W -f='${Status}' piecework 2>/dev/null | grep -q 'ok installed' && fail "piecework still installed"
  if [ "$failures" -eq 0 ] && [ ! -s "$ready" ]; then
    for m in "$root/proc" "$root/dev" "$root/var/cache/apt/archives"; do umount "$m"; done
    rm -f "$cache/$codename-dependencies-"*.tar
    tar -C "$root" --one-file-system -cf "$ready.part" . && mv "$ready.part" "$ready"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "The package $(basename "$deb") fails $failures check(s)." >&2
  exit 1
fi
echo "The package $(basename "$deb") passes its checks."
