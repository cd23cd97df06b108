#!/usr/bin/env bash
# The load run: tools/soak.sh [--restart] [copies] [seconds] (20 copies,
# 120 s by default). Makes the database pw_soak anew from generated data
# (40 workers, three finished months), starts the copies (separate processes
# of the program's rules, tools/soak/pw_soak) writing into the last two
# months at once, waits for them and checks what they were told against what
# the database holds. The last line says what was done, refused, lost and
# found; the exit code is non-zero on anything lost, any timesheet
# disagreement, any write into a closed month or any deadlock.
#
# --restart runs against a PostgreSQL server of its own (a throwaway one on a
# socket in a temporary folder; the shared server is never stopped), stops
# and starts it twice during the run and kills one copy with SIGKILL in the
# middle of a save, starting another in its place.
#
# The journals and the copies' messages are kept in $PW_SOAK_DIR (build/soak
# by default); pw_soak stays on the server for inspection (with --restart it
# goes with the throwaway server unless PW_SOAK_KEEP=1 keeps its folder).
# PW_SOAK_SEED fixes the copies' random choices.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

restart=0
rest=()
for a in "$@"; do
  case $a in
    --restart) restart=1 ;;
    *) rest+=("$a") ;;
  esac
done
copies=${rest[0]:-20}
seconds=${rest[1]:-120}
seed=${PW_SOAK_SEED:-$(date +%s)}

[ "${PW_SOAK_SKIP_SETUP:-0}" = 1 ] || "$top/tools/setup.sh"
. "$top/tools/pg.sh"
build=${BUILD_DIR:-$top/build}
prog=$build/tools/soak/pw_soak
out=${PW_SOAK_DIR:-$build/soak}
rm -rf "$out"
mkdir -p "$out"

tmpdir=""
host=localhost
cleanup() {
  local pid
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  if [ -n "$tmpdir" ]; then
    pg_as_postgres "$PG_BIN/pg_ctl" -D "$tmpdir/data" -m immediate stop >/dev/null 2>&1 || true
    if [ "${PW_SOAK_KEEP:-0}" = 1 ]; then
      echo "The throwaway server's folder is kept: $tmpdir"
    else
      rm -rf "$tmpdir"
    fi
  fi
}
trap cleanup EXIT

server_start() {
  pg_as_postgres "$PG_BIN/pg_ctl" -D "$tmpdir/data" -l "$tmpdir/log" -w \
    -o "-p $PG_PORT -k $tmpdir -c listen_addresses='' -c fsync=off -c max_connections=100" start >/dev/null
}
server_stop() { pg_as_postgres "$PG_BIN/pg_ctl" -D "$tmpdir/data" -m fast -w stop >/dev/null; }

if [ $restart = 1 ]; then
  tmpdir=$(mktemp -d /tmp/pw-soak-pg.XXXXXX)
  chown postgres "$tmpdir"
  pg_as_postgres "$PG_BIN/initdb" -D "$tmpdir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    --encoding=UTF8 --locale=C.UTF-8 >/dev/null
  server_start
  pg_ensure_role "$tmpdir"
  host=$tmpdir
  echo "A throwaway PostgreSQL server on the socket in $tmpdir (port $PG_PORT, no TCP)."
else
  pg_use_lasting_server
fi
export PGOPTIONS="-c client_min_messages=warning"
sq() { psql -X -q -w -v ON_ERROR_STOP=1 -h "$host" -p "$PG_PORT" -U "$PG_USER" "$@"; }

# Three finished months; the copies write into the last two.
this_month=$(date +%Y-%m-01)
generated=$(date -d "$this_month -1 month" +%Y-%m-%d)
first=$(date -d "$this_month -2 month" +%Y-%m)
echo "Making pw_soak (40 workers, three months up to $(date -d "$generated" +%Y-%m))..."
sq -d postgres -c "DROP DATABASE IF EXISTS pw_soak WITH (FORCE)" >/dev/null
sq -d postgres -c "CREATE DATABASE pw_soak TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'ru-RU' LOCALE 'C.UTF-8'" >/dev/null
for f in "$top"/db/schema/*.sql; do sq -d pw_soak -f "$f" >/dev/null; done
sq -d pw_soak -f "$top/db/demo/generate.sql" >/dev/null
sq -d pw_soak -c "SELECT demo.generate(40, date '$generated')" >/dev/null
sq -d pw_soak -f "$top/tools/soak/soak.sql" >/dev/null
sq -d pw_soak -c "VACUUM ANALYZE" >/dev/null

echo "$copies copies for $seconds s on $first and the month after (seed $seed)$([ $restart = 1 ] && echo ', the server stopped twice, one copy killed')..."
declare -A pids=()
start_copy() {  # name, seconds
  "$prog" copy "${1//[!0-9]/}" "$((seed + ${#pids[@]} * 7919))" "$2" "$out/copy-$1.journal" "$first" pw_soak "$host" \
    2>"$out/copy-$1.log" &
  pids[$1]=$!
}
for i in $(seq 1 "$copies"); do start_copy "$i" "$seconds"; done
began=$(date +%s)

if [ $restart = 1 ]; then
  at() { local t=$(( began + $1 - $(date +%s) )); [ $t -gt 0 ] && sleep "$t"; return 0; }
  at $(( seconds / 4 ))
  echo "$(date +%T) the server stops..."; server_stop; sleep 3; server_start; echo "$(date +%T) the server is back."
  # One copy killed in the middle of a save: when its journal's last line
  # is the start of a record's write.
  at $(( seconds / 2 ))
  victim=1
  for _ in $(seq 1 500); do
    if tail -n 1 "$out/copy-$victim.journal" 2>/dev/null | grep -qP '^T\t\d+\t(add|change|delete|accept)'; then break; fi
    sleep 0.01
  done
  kill -9 "${pids[$victim]}"
  echo "$(date +%T) copy $victim killed during: $(tail -n 1 "$out/copy-$victim.journal" | cut -f3,5)"
  wait "${pids[$victim]}" 2>/dev/null || true
  unset "pids[$victim]"
  start_copy "${victim}b" $(( seconds - seconds / 2 ))
  at $(( seconds * 3 / 4 ))
  echo "$(date +%T) the server stops..."; server_stop; sleep 3; server_start; echo "$(date +%T) the server is back."
fi

failed=0
for name in "${!pids[@]}"; do
  if ! wait "${pids[$name]}"; then
    echo "Copy $name stopped with an error:" >&2
    tail -n 5 "$out/copy-$name.log" >&2
    failed=1
  fi
done
pids=()
echo "Copies' messages and journals: $out"
status=0
"$prog" check "$first" pw_soak "$host" "$out"/copy-*.journal || status=$?
[ $failed = 0 ] || status=1
exit $status
