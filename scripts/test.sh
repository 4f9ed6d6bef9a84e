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
QVX_PG_FSYNC=off cluster_start "$data" "$port" "$sock" "$work/postgres.log"
psql -X -q -h "$sock" -p "$port" -U postgres -d postgres -c "create database qvx_template" >/dev/null
load_sql_folder "$sock" "$port" qvx_template "$root/db"

export QVX_TEST_PGHOST="$sock" QVX_TEST_PGPORT="$port" QVX_TEST_PGUSER=postgres QVX_TEST_TEMPLATE=qvx_template
export QVX_SCHEMAS_DIR="${QVX_SCHEMAS_DIR:-$root/../shared/schemas/nfe}"
status=0
ctest --test-dir "${QVX_BUILD_DIR:-$root/build}" --output-on-failure -j "$(nproc)" "$@" || status=$?
exit "$status"
