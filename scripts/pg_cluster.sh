# Private PostgreSQL clusters for the demo and the tests, sourced by run.sh and test.sh.
# PostgreSQL refuses to run as root: as root the cluster belongs to the unprivileged
# "postgres" account that the server package creates.

PG_BIN="${PG_BIN:-/usr/lib/postgresql/15/bin}"

pg_owner() {
  if [ "$(id -u)" -eq 0 ]; then echo postgres; else id -un; fi
}

# Runs a command as the cluster's owner.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# True when the owner can create and enter a folder at this path.
owner_can_use() {
  local dir="$1" parent
  parent="$(dirname "$dir")"
  mkdir -p "$parent"
  [ "$(id -u)" -ne 0 ] && return 0
  as_owner test -x "$parent" 2>/dev/null
}

# cluster_init DATA_DIR AUTH [PASSWORD_FILE]
# AUTH is "trust" (throwaway test clusters) or "scram-sha-256" (the demo cluster).
cluster_init() {
  local data="$1" auth="$2" pwfile="${3:-}"
  mkdir -p "$data"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$data"; fi
  chmod 700 "$data"
  local args=(-D "$data" -U postgres -E UTF8 --locale=C.UTF-8 --auth-local="$auth" --auth-host="$auth")
  [ -n "$pwfile" ] && args+=(--pwfile="$pwfile")
  as_owner "$PG_BIN/initdb" "${args[@]}" >/dev/null
}

# cluster_start DATA_DIR PORT SOCKET_DIR LOG_FILE
cluster_start() {
  local data="$1" port="$2" sock="$3" log="$4"
  mkdir -p "$sock"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$sock"; touch "$log"; chown postgres: "$log"; fi
  as_owner "$PG_BIN/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-p $port -k $sock -c listen_addresses=127.0.0.1 -c fsync=${QVX_PG_FSYNC:-on}" start >/dev/null
}

cluster_stop() {
  local data="$1"
  as_owner "$PG_BIN/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
}

# A free TCP port on the loopback, from a starting guess.
free_port() {
  local port="${1:-55432}"
  while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
  echo "$port"
}

# load_sql_folder SOCKET_DIR PORT DATABASE FOLDER: every *.sql of the folder, in name order,
# each file in one transaction, stopping at the first error. The server's notices ("already
# exists, skipping") are kept quiet; warnings and errors still show.
load_sql_folder() {
  local sock="$1" port="$2" db="$3" folder="$4" f
  for f in "$folder"/*.sql; do
    [ -e "$f" ] || continue
    PGOPTIONS="${PGOPTIONS:-} -c client_min_messages=warning" psql -X -q -h "$sock" -p "$port" -U postgres -d "$db" \
      -v ON_ERROR_STOP=1 --single-transaction -f "$f" >/dev/null
  done
}
