#!/usr/bin/env bash
# Sets up everything and runs the whole test suite against a throwaway PostgreSQL cluster.
# Extra arguments go to ctest (for instance: -L dataaccess). Returns ctest's status.
# --busy (first): the suite runs beside one spinning process per core, ended with the script,
# as on a machine other work keeps busy; a test that fails there measures the machine, not the
# program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/pg_cluster.sh"
busy=0
if [ "${1:-}" = "--busy" ]; then
  busy=1
  shift
fi
build="${QVX_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

work="$(mktemp -d /tmp/quorvix-test.XXXXXX)"
chmod 755 "$work"
data="$work/data"; sock="$work/sock"
# held until this script ends: a concurrent test run takes another
reserve_port 25432
port="$reserved_port"
# the log of a cluster that did not start (this one or a test's own) stays in the build folder
export QVX_CLUSTER_LOGS="$build/clusters"
spinners=()
stop_spinners() {
  local pid
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${spinners[@]}"; do wait "$pid" 2>/dev/null || true; done
  spinners=()
}
cleanup() { stop_spinners; cluster_stop "$data"; rm -rf "$work"; }
trap cleanup EXIT

cluster_init "$data" trust
# The backup test logs in as a terminal does: by password over 127.0.0.1.
backup_password="$(openssl rand -hex 16)"
{ echo "host all qvx_backup 127.0.0.1/32 scram-sha-256"; cat "$data/pg_hba.conf"; } > "$work/pg_hba.conf"
cat "$work/pg_hba.conf" > "$data/pg_hba.conf"
QVX_PG_FSYNC=off cluster_start "$data" "$port" "$sock" "$work/postgres.log"
psql -X -q -h "$sock" -p "$port" -U postgres -d postgres -c "create database qvx_template" >/dev/null
psql -X -q -h "$sock" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -v senha="$backup_password" >/dev/null <<'SQL'
create role qvx_backup login password :'senha' in role pg_read_all_data;
SQL
load_sql_folder "$sock" "$port" qvx_template "$root/db"

export QVX_TEST_PGHOST="$sock" QVX_TEST_PGPORT="$port" QVX_TEST_PGUSER=postgres QVX_TEST_TEMPLATE=qvx_template
export QVX_TEST_BACKUP_USER=qvx_backup QVX_TEST_BACKUP_PASSWORD="$backup_password"
export QVX_SCHEMAS_DIR="${QVX_SCHEMAS_DIR:-$root/../shared/schemas/nfe}"
if [ "$busy" -eq 1 ]; then
  for _ in $(seq "$(nproc)"); do
    ( while :; do :; done ) &
    spinners+=("$!")
  done
  echo "test.sh --busy: ${#spinners[@]} processos girando ao lado dos testes ($(nproc) núcleos)"
fi
status=0
# As many tests at once as cores; QVX_TEST_JOBS sets another number.
ctest --test-dir "$build" --output-on-failure -j "${QVX_TEST_JOBS:-$(nproc)}" "$@" || status=$?
if [ "$busy" -eq 1 ]; then
  echo "test.sh --busy: carga ao fim: $(cut -d' ' -f1-3 /proc/loadavg)"
fi
exit "$status"
