#!/usr/bin/env bash
# Sets up everything and runs the whole test suite against a throwaway PostgreSQL cluster.
# Extra arguments go to ctest (for instance: -L dataaccess). Returns ctest's status.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/pg_cluster.sh"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

work="$(mktemp -d /tmp/quorvix-test.XXXXXX)"
chmod 755 "$work"
data="$work/data"; sock="$work/sock"
port="$(free_port 55432)"
cleanup() { cluster_stop "$data"; rm -rf "$work"; }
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
status=0
ctest --test-dir "${QVX_BUILD_DIR:-$root/build}" --output-on-failure -j "$(nproc)" "$@" || status=$?
exit "$status"
