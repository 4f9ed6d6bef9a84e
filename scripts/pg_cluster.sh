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

# The settings of a throwaway cluster (the tests'): nothing of it has to survive a crash, so it
# writes no more than it must. No flush to disk (fsync, synchronous_commit), no whole pages in
# the log after a checkpoint (full_page_writes), the least log a server can keep (wal_level
# minimal, which takes no log senders), checkpoints far apart (each writes every dirty page),
# and modest shared buffers: the tests' databases are small and many servers may run at once.
# Room for the sessions of the tests that run at once (test.sh runs up to twice the cores).
PG_DESCARTAVEL="-c fsync=off -c synchronous_commit=off -c full_page_writes=off -c wal_level=minimal \
-c max_wal_senders=0 -c checkpoint_timeout=30min -c max_wal_size=1GB -c shared_buffers=64MB \
-c max_connections=300"

# cluster_start DATA_DIR PORT SOCKET_DIR LOG_FILE
# Listens on the socket folder and on QVX_PG_LISTEN (127.0.0.1 unless set; empty: the socket
# only, where the port number merely names the socket file). QVX_PG_DESCARTAVEL=1 starts it with
# the throwaway settings above (the tests' clusters); QVX_PG_FSYNC=off turns off fsync alone. A
# server that does not start says why on stderr, with the last lines of its log, and its log is
# kept (cluster_failed).
cluster_start() {
  local data="$1" port="$2" sock="$3" log="$4" listen="${QVX_PG_LISTEN-127.0.0.1}" ajustes
  ajustes="-c fsync=${QVX_PG_FSYNC:-on}"
  [ "${QVX_PG_DESCARTAVEL:-0}" = 1 ] && ajustes="$PG_DESCARTAVEL"
  mkdir -p "$sock"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$sock"; touch "$log"; chown postgres: "$log"; fi
  if ! as_owner "$PG_BIN/pg_ctl" -D "$data" -l "$log" -w -t 120 \
      -o "-p $port -k $sock -c listen_addresses='$listen' $ajustes" start >/dev/null 2>&1; then
    cluster_failed "$data" "$port" "$log"
    return 1
  fi
}

# cluster_failed DATA_DIR PORT LOG_FILE: the reason a server did not start, on stderr. Its log
# is copied into QVX_CLUSTER_LOGS when set (the tests set the build folder's clusters/), so it
# outlives the throwaway folder the cluster was in; the message names the copy.
cluster_failed() {
  local data="$1" port="$2" log="$3" kept="$3"
  if [ -n "${QVX_CLUSTER_LOGS:-}" ] && mkdir -p "$QVX_CLUSTER_LOGS" 2>/dev/null; then
    kept="$QVX_CLUSTER_LOGS/postgres-$(date +%Y%m%d-%H%M%S)-$$-$port.log"
    cp "$log" "$kept" 2>/dev/null || : > "$kept"
  fi
  {
    echo "O servidor PostgreSQL não iniciou (pasta $data, porta $port)."
    if [ -s "$log" ]; then
      echo "Últimas linhas do registro:"
      tail -n 5 "$log" | sed 's/^/  /'
    else
      echo "O registro está vazio: o servidor não chegou a escrever nele."
    fi
    echo "Registro completo: $kept"
  } >&2
}

cluster_stop() {
  local data="$1"
  as_owner "$PG_BIN/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
}

# The first port of the range the system hands out for outgoing connections: one inside it may
# be taken at any moment as the local end of some program's connection, so our servers' ports
# stay below it.
ephemeral_low() {
  local low high
  read -r low high < /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || low=32768
  echo "$low"
}

# True when something listens on the loopback's port.
port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# free_port [FIRST]: a TCP port on the loopback that nobody listens on, from FIRST (25432)
# upwards, below the ephemeral range (a FIRST inside it starts from 20000 instead).
free_port() {
  local port="${1:-25432}" low
  low="$(ephemeral_low)"
  [ "$port" -ge "$low" ] && port=20000
  while port_in_use "$port"; do
    port=$((port + 1))
    [ "$port" -ge "$low" ] && port=1024
  done
  echo "$port"
}

# reserve_port [FIRST]: a free port as free_port finds it, held for this shell until it ends:
# a lock on QVX_PORT_LOCKS/<port>.lock (/tmp/qvx-portas) taken with flock on a descriptor of
# this shell, which the server it starts inherits, so that concurrent test runs never take the
# same port, even before their servers listen. Sets reserved_port.
reserve_port() {
  local dir="${QVX_PORT_LOCKS:-/tmp/qvx-portas}" port="${1:-25432}" fd
  mkdir -p "$dir"
  chmod 1777 "$dir" 2>/dev/null || true
  while :; do
    port="$(free_port "$port")"
    exec {fd}>>"$dir/$port.lock"
    if flock -n "$fd"; then
      reserved_port="$port"
      return 0
    fi
    exec {fd}>&-
    port=$((port + 1))
  done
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
