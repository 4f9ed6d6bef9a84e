#!/usr/bin/env bash
# The private clusters of scripts/pg_cluster.sh cannot clash: two started at the same moment
# each get a port of their own (below the range the system hands out for outgoing
# connections), a port another program listens on is never taken, a cluster on its socket
# alone needs no port at all, and a cluster that does not start says why and names its log,
# kept in QVX_CLUSTER_LOGS. Usage: pg_cluster_test.sh SOURCE_DIR
set -uo pipefail
root="$1"
. "$root/scripts/pg_cluster.sh"

work="$(mktemp -d /tmp/qvx-clusters-teste.XXXXXX)"
chmod 755 "$work"
export QVX_CLUSTER_LOGS="$work/registros"
started=()
cleanup() {
  local d
  for d in "${started[@]}"; do cluster_stop "$d"; done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FALHOU: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# answers over TCP on 127.0.0.1 at PORT
answers_tcp() { psql -X -q -t -A -h 127.0.0.1 -p "$1" -U postgres -d postgres -c "select 1" 2>/dev/null; }
answers_socket() { psql -X -q -t -A -h "$1" -p "$2" -U postgres -d postgres -c "select 1" 2>/dev/null; }

# One cluster per name, initialised ahead so that the starts themselves overlap.
for n in a b c d; do
  cluster_init "$work/$n/data" trust || { echo "initdb falhou"; exit 1; }
done

# 1. Two clusters started at once on TCP, each reserving its port from the same first guess:
# the reservations are taken before either server listens, so a probe alone would give both
# the same port.
first="$(free_port 21000)"
for n in a b; do
  (
    reserve_port "$first"
    echo "$reserved_port" > "$work/$n/porta"
    QVX_PG_FSYNC=off cluster_start "$work/$n/data" "$reserved_port" "$work/$n/sock" "$work/$n/postgres.log"
  ) &
done
wait
started+=("$work/a/data" "$work/b/data")
pa="$(cat "$work/a/porta" 2>/dev/null)"
pb="$(cat "$work/b/porta" 2>/dev/null)"
low="$(ephemeral_low)"
if [ -n "$pa" ] && [ -n "$pb" ] && [ "$pa" != "$pb" ] && [ "$(answers_tcp "$pa")" = 1 ] && [ "$(answers_tcp "$pb")" = 1 ]; then
  pass "dois clusters iniciados ao mesmo tempo, portas $pa e $pb, ambos respondem"
else
  fail "dois clusters ao mesmo tempo: portas '$pa' e '$pb'"
fi
if [ "${pa:-$low}" -lt "$low" ] && [ "${pb:-$low}" -lt "$low" ]; then
  pass "as portas ficam abaixo da faixa de portas de saída ($low)"
else
  fail "porta dentro da faixa de portas de saída ($low): $pa $pb"
fi

# 2. A port taken: cluster a listens on $pa (its reservation went with its subshell) and is
# never handed out again; a guess inside the ephemeral range starts below it.
reserve_port "$pa"
if [ "$reserved_port" != "$pa" ] && [ "$reserved_port" != "$pb" ]; then
  pass "porta ocupada ($pa) não é reservada de novo: $reserved_port"
else
  fail "porta ocupada reservada de novo: $reserved_port"
fi
p="$(free_port "$low")"
if [ "$p" -lt "$low" ]; then pass "um palpite dentro da faixa de saída começa abaixo dela: $p"; else fail "free_port $low deu $p"; fi

# ... and a cluster told to listen on it does not start: it says why and names its log, kept.
mensagem="$(QVX_PG_FSYNC=off cluster_start "$work/c/data" "$pa" "$work/c/sock" "$work/c/postgres.log" 2>&1 >/dev/null)"
status=$?
guardado="$(printf '%s\n' "$mensagem" | sed -n 's/^Registro completo: //p')"
if [ "$status" -ne 0 ] && [[ "$mensagem" == *"O servidor PostgreSQL não iniciou"* ]] &&
   [[ "$guardado" == "$QVX_CLUSTER_LOGS"/* ]] && grep -qi "could not bind\|already in use" "$guardado"; then
  pass "cluster numa porta ocupada não inicia e diz por quê, com o registro em $guardado"
else
  fail "cluster numa porta ocupada: status $status, mensagem: $mensagem"
fi

# 3. A cluster that fails to start for another reason (a setting the server refuses) names
# its log too, and the log says what the server refused.
echo "shared_buffers = 'muitos'" >> "$work/d/data/postgresql.conf"
mensagem="$(QVX_PG_LISTEN= cluster_start "$work/d/data" 5432 "$work/d/sock" "$work/d/postgres.log" 2>&1 >/dev/null)"
status=$?
guardado="$(printf '%s\n' "$mensagem" | sed -n 's/^Registro completo: //p')"
if [ "$status" -ne 0 ] && [ -s "$guardado" ] && grep -q "shared_buffers" "$guardado" &&
   [[ "$mensagem" == *"Últimas linhas do registro"* ]]; then
  pass "cluster que não inicia nomeia o registro guardado: $guardado"
else
  fail "cluster que não inicia: status $status, mensagem: $mensagem"
fi

# 4. Two clusters on their sockets alone, at once, with the same port number: no TCP port,
# no clash (each socket file is in its own folder).
sed -i '$d' "$work/d/data/postgresql.conf"
for n in c d; do
  QVX_PG_LISTEN= QVX_PG_FSYNC=off cluster_start "$work/$n/data" 5432 "$work/$n/sock" "$work/$n/postgres.log" &
done
wait
started+=("$work/c/data" "$work/d/data")
if [ "$(answers_socket "$work/c/sock" 5432)" = 1 ] && [ "$(answers_socket "$work/d/sock" 5432)" = 1 ] &&
   ! grep -q "listening on IPv4" "$work/c/postgres.log" "$work/d/postgres.log"; then
  pass "dois clusters só no socket, ao mesmo tempo, com o mesmo número de porta"
else
  fail "clusters só no socket"
fi

[ "$failures" -eq 0 ]
