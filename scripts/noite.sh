#!/usr/bin/env bash
# Runs one simulated night on a throwaway PostgreSQL cluster of its own and prints what it drew and
# held: the invariants, the acts and faults, acts per second, the longest wait per act kind.
#   scripts/noite.sh --seed S --terminais N --atos K [--enxame]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

semente=1; terminais=3; atos=300; enxame=0
while [ $# -gt 0 ]; do
  case "$1" in
    --seed|--semente) semente="$2"; shift 2 ;;
    --terminais) terminais="$2"; shift 2 ;;
    --atos) atos="$2"; shift 2 ;;
    --enxame) enxame=1; shift ;;
    *) echo "uso: scripts/noite.sh --seed S --terminais N --atos K [--enxame]" >&2; exit 2 ;;
  esac
done

"$root/scripts/build.sh" test_noite_simulada >/dev/null
build="${QVX_BUILD_DIR:-$root/build}"
programa="$(awk '$1 == "test_noite_simulada" { print $2 }' "$build/tests/programas_de_teste.txt")"

# the program makes a PostgreSQL cluster of its own (its restart faults stop and start it)
export QVX_SCHEMAS_DIR="${QVX_SCHEMAS_DIR:-$root/third_party/schemas-nfe}"
export QVX_NOITE_SEMENTE="$semente" QVX_NOITE_TERMINAIS="$terminais" QVX_NOITE_ATOS="$atos" QVX_NOITE_ENXAME="$enxame"
echo "máquina: $(nproc) núcleos; carga antes: $(uptime)"
status=0
"$build/tests/$programa" --gtest_filter='NoiteSimulada.NightOfTheCommandLine' --gtest_brief=1 || status=$?
echo "carga depois: $(uptime)"
exit "$status"
