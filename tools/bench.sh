#!/usr/bin/env bash
# Builds the project with its benchmarks, makes the database pw_bench (a year
# of data for 300 workers) once and the template the benchmarks copy scratch
# databases from, and runs every benchmark. A failing benchmark does not stop
# the others; the command exits non-zero at the end, naming those that failed.
# PW_BENCH_REBUILD=1 makes pw_bench anew.
#
# --years N runs them on N years of the same workshop instead (the database
# pw_bench_<N>y, made once the same way: --years 10 gives about 2.2 million
# shift records).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
years=1
while [ $# -gt 0 ]; do
  case $1 in
    --years) years=${2:-}; shift 2 ;;
    --years=*) years=${1#*=}; shift ;;
    *) echo "usage: tools/bench.sh [--years N]" >&2; exit 2 ;;
  esac
done
if ! [[ $years =~ ^[1-9][0-9]?$ ]]; then
  echo "--years takes a number of years from 1 to 99" >&2; exit 2
fi
db=pw_bench
[ "$years" = 1 ] || db=pw_bench_${years}y
export PW_BENCH_DB=$db
"$top/tools/setup.sh"
. "$top/tools/pg.sh"
pg_use_lasting_server

if [ "${PW_BENCH_REBUILD:-0}" = 1 ]; then
  pg_sys -d postgres -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null
fi
if pg_create_enterprise_db "$db" "$top"; then
  echo "Generating $years year(s) of data for 300 workers into $db..."
  pg_sys -d "$db" -f "$top/db/demo/generate.sql"
  pg_sys -d "$db" -c "SELECT demo.generate(300, date_trunc('month', current_date)::date, $((years * 12)))" >/dev/null
  pg_sys -d "$db" -c "VACUUM ANALYZE" >/dev/null
else
  pg_update_enterprise_db "$db" "$top"
fi
"$top/tools/make-template.sh" "${PW_TEMPLATE:-pw_template}"

build=${BUILD_DIR:-$top/build}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "Machine: $(nproc) cores; $(date -u '+%Y-%m-%d %H:%M UTC'); database $db"
failed=()
for b in "$build"/bench/bench_*; do
  # Only the benchmark programs: the build folder also holds their
  # generated-source folders.
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  if ! "$b"; then
    failed+=("$(basename "$b")")
  fi
  echo
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed benchmarks: ${failed[*]}" >&2
  exit 1
fi
echo "All benchmarks ran."
