#!/usr/bin/env bash
# Runs one benchmark once at its smallest size, as `ctest -L bancada` does: on a database of
# its own copied from the test template (QVX_TEST_PGHOST, QVX_TEST_PGPORT, QVX_TEST_TEMPLATE,
# as scripts/test.sh exports them), with QVX_BANCADA_UMA_VEZ set. Fails when the benchmark
# ends badly or reports an error on any of its runs (Google Benchmark ends well even then).
#   bench/roda_bancada.sh <benchmark> [its arguments: a filter, a minimum time, ...]
set -euo pipefail
programa="$1"
shift
: "${QVX_TEST_PGHOST:?the database server started by scripts/test.sh is needed}"
# The benchmarks that validate against the official NF-e schemas are skipped without them,
# as the tests that need them are (ctest counts exit 77 as skipped).
if [ -n "${QVX_BANCADA_SCHEMAS:-}" ] && [ ! -f "${QVX_SCHEMAS_DIR:-}/nfe_v4.00.xsd" ]; then
  echo "roda_bancada: ignorado, QVX_SCHEMAS_DIR não tem os schemas oficiais da NF-e" >&2
  exit 77
fi
usuario="${QVX_TEST_PGUSER:-postgres}"
banco="qvx_bancada_$(basename "$programa")_$$"
sql() { psql -X -q -v ON_ERROR_STOP=1 -h "$QVX_TEST_PGHOST" -p "$QVX_TEST_PGPORT" -U "$usuario" -d postgres -c "$1" >/dev/null; }
saida="$(mktemp)"
limpa() { sql "drop database if exists \"$banco\" with (force)" || true; rm -f "$saida"; }
trap limpa EXIT
sql "create database \"$banco\" template \"$QVX_TEST_TEMPLATE\""
status=0
QVX_BENCH_DB="$banco" QVX_BANCADA_UMA_VEZ=1 "$programa" "$@" >"$saida" 2>&1 || status=$?
cat "$saida"
if grep -q "ERROR OCCURRED" "$saida"; then
  echo "roda_bancada: o benchmark relatou um erro" >&2
  status=1
fi
exit "$status"
