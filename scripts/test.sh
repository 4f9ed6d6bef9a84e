#!/usr/bin/env bash
# Sets up everything and runs the whole test suite against a throwaway PostgreSQL cluster.
# Extra arguments go to ctest (for instance: -L dataaccess). Returns ctest's status.
# Options, before the ctest arguments:
#   --busy            the suite runs beside one spinning process per core, ended with the script,
#                     as on a machine other work keeps busy; a test that fails there measures the
#                     machine, not the program.
#   --repeat-flaky N  runs only the tests labelled `concorrente` (a thread, a process, a port, a
#                     cluster or a count of the server's sessions; tests/testes_concorrentes.cmake),
#                     each N times over or until it first fails (ctest --repeat until-fail:N); the
#                     ctest arguments narrow them further (-R ...). With --busy, beside the spinners.
# At the end one line says how many test cases did not run (GoogleTest's skips) and why.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/pg_cluster.sh"
busy=0
repetir=""
while [ $# -gt 0 ]; do
  case "$1" in
    --busy) busy=1; shift ;;
    --repeat-flaky)
      if ! [[ "${2:-}" =~ ^[1-9][0-9]*$ ]]; then
        echo "test.sh: --repeat-flaky pede o número de repetições (por exemplo --repeat-flaky 30)" >&2
        exit 2
      fi
      repetir="$2"; shift 2 ;;
    *) break ;;
  esac
done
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
# The CPU the throwaway server used (its own and that of every session it ended: the server
# waits for each of its processes), which a timing of this script's children leaves out.
cpu_do_servidor() {
  local pid
  pid="$(head -1 "$data/postmaster.pid" 2>/dev/null)" || return 0
  [ -r "/proc/$pid/stat" ] || return 0
  awk -v tique="$(getconf CLK_TCK)" '{
    sub(/^.*\) /, ""); m = sprintf("%.1f", ($12 + $13 + $14 + $15) / tique / 60); sub(/\./, ",", m)
    print "test.sh: o servidor descartável usou " m " min de CPU" }' "/proc/$pid/stat"
}
cleanup() { stop_spinners; cpu_do_servidor; cluster_stop "$data"; rm -rf "$work"; }
trap cleanup EXIT

cluster_init "$data" trust
# The backup test logs in as a terminal does: by password over 127.0.0.1.
backup_password="$(openssl rand -hex 16)"
{ echo "host all qvx_backup 127.0.0.1/32 scram-sha-256"; cat "$data/pg_hba.conf"; } > "$work/pg_hba.conf"
cat "$work/pg_hba.conf" > "$data/pg_hba.conf"
QVX_PG_DESCARTAVEL=1 cluster_start "$data" "$port" "$sock" "$work/postgres.log"
psql -X -q -h "$sock" -p "$port" -U postgres -d postgres -c "create database qvx_template" >/dev/null
psql -X -q -h "$sock" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -v senha="$backup_password" >/dev/null <<'SQL'
create role qvx_backup login password :'senha' in role pg_read_all_data;
SQL
load_sql_folder "$sock" "$port" qvx_template "$root/db"

export QVX_TEST_PGHOST="$sock" QVX_TEST_PGPORT="$port" QVX_TEST_PGUSER=postgres QVX_TEST_TEMPLATE=qvx_template
export QVX_TEST_BACKUP_USER=qvx_backup QVX_TEST_BACKUP_PASSWORD="$backup_password"
export QVX_SCHEMAS_DIR="${QVX_SCHEMAS_DIR:-$root/third_party/schemas-nfe}"
if [ "$busy" -eq 1 ]; then
  for _ in $(seq "$(nproc)"); do
    ( while :; do :; done ) &
    spinners+=("$!")
  done
  echo "test.sh --busy: ${#spinners[@]} processos girando ao lado dos testes ($(nproc) núcleos)"
fi
status=0
# Twice as many tests at once as cores, at most eight more than the cores: many tests spend most
# of their time waiting (on the server, a child process, a socket's answer), and on two cores four
# at once ran the suite in two thirds of the time two did. QVX_TEST_JOBS sets another number.
nucleos="$(nproc)"
jobs=$((2 * nucleos))
[ "$jobs" -gt $((nucleos + 8)) ] && jobs=$((nucleos + 8))
jobs="${QVX_TEST_JOBS:-$jobs}"
selecao=()
if [ -n "$repetir" ]; then
  selecao=(-L concorrente --repeat "until-fail:$repetir")
  echo "test.sh --repeat-flaky: os testes concorrentes, $repetir vezes cada (ou até a primeira falha)"
fi
rm -f "$build/Testing/Temporary/LastTest.log"
set +e
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${selecao[@]}" "$@" 2>&1 | tee "$work/ctest.saida"
status="${PIPESTATUS[0]}"
set -e
# What did not run, in one line: the tests ctest skipped (a benchmark without what it needs ends
# with 77) and the cases GoogleTest skipped, from every test's whole output (ctest keeps it in
# LastTest.log): "<file>:<line>: Skipped", the reason on the next lines, then
# "[  SKIPPED ] Suite.Case (N ms)".
pulados="$(grep -E 'Test +#[0-9]+: .*(\*\*\*Skipped|Not Run)' "$work/ctest.saida" | sed -E 's/.*#[0-9]+: ([^ ]+).*/\1/' | paste -sd' ' || true)"
awk -v testes="$pulados" '
  /^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$/ {
    n++; m = motivo == "" ? "sem motivo dito" : substr(motivo, 1, 100); c[m]++; motivo = ""; pega = 0; next
  }
  /: Skipped$/ { pega = 1; motivo = ""; next }
  pega && NF { motivo = $0; pega = 0 }
  END {
    if (n == 0 && testes == "") { print "test.sh: nada deixou de rodar (nenhum teste nem caso de teste pulado)."; exit }
    linha = "test.sh: não rodaram "
    if (testes != "") linha = linha split(testes, t, " ") " teste(s) do ctest (" testes ")" (n ? " e " : "")
    if (n) {
      linha = linha n " caso(s) de teste: "
      sep = ""
      for (k in c) { linha = linha sep c[k] "× «" k "»"; sep = "; " }
    }
    print linha
  }' "$build/Testing/Temporary/LastTest.log" 2>/dev/null || echo "test.sh: sem o registro do ctest, os casos pulados não foram contados."
if [ "$busy" -eq 1 ]; then
  echo "test.sh --busy: carga ao fim: $(cut -d' ' -f1-3 /proc/loadavg)"
fi
exit "$status"
