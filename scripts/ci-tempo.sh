#!/usr/bin/env bash
# Times what CI does on this machine: a cold build (a new build folder, the compiler cache
# off) and then the whole suite (scripts/test.sh), each in minutes of wall time and of CPU
# (user + system of every process the step waited for; the PostgreSQL server of the suite runs
# detached and is not counted). CPU minutes change less than wall minutes when the machine is
# shared, so both are printed, with the cores the run had and the load beside it.
#   scripts/ci-tempo.sh [-c 0,1] [-b <build folder>] [--com-cache] [--so-compilacao] [ctest arguments]
#     -c <list>        runs on those cores only (taskset -c), the jobs as many as the cores
#     -b <folder>      builds there (it must not exist yet: the build is cold); by default a
#                      temporary folder, removed at the end
#     --com-cache      leaves the compiler cache on (a warm build, for comparison)
#     --so-compilacao  times the build only
# The build's longest steps (from ninja's log) are printed after the figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
argumentos=("$@")

nucleos=""
pasta=""
cache=0
testes=1
while [ $# -gt 0 ]; do
  case "$1" in
    -c) nucleos="$2"; shift 2 ;;
    -b) pasta="$2"; shift 2 ;;
    --com-cache) cache=1; shift ;;
    --so-compilacao) testes=0; shift ;;
    *) break ;;
  esac
done

if [ -n "$nucleos" ] && [ -z "${QVX_CI_TEMPO_FIXADO:-}" ]; then
  QVX_CI_TEMPO_FIXADO=1 exec taskset -c "$nucleos" "$0" "${argumentos[@]}"
fi

remover=0
if [ -z "$pasta" ]; then
  pasta="$(mktemp -d /tmp/quorvix-ci-tempo.XXXXXX)"
  rmdir "$pasta"
  remover=1
fi
if [ -e "$pasta" ]; then
  echo "ci-tempo: $pasta já existe; a compilação tem de partir de uma pasta nova" >&2
  exit 2
fi
[ "$remover" = 1 ] && trap 'rm -rf "$pasta"' EXIT

# nproc counts the cores this process may run on, so it follows taskset
cores="$(nproc)"
if [ "$cache" = 0 ]; then export CCACHE_DISABLE=1; fi
export QVX_BUILD_DIR="$pasta" QVX_JOBS="$cores"

carga() { cut -d' ' -f1 /proc/loadavg | tr . ,; }
# mede LOG COMMAND...: runs the command with its output appended to LOG and prints
# "<wall s> <user+sys s>" of it and its waited-for children (only the figures reach stdout).
mede() {
  local log="$1" saida
  shift
  saida="$(mktemp)"
  /usr/bin/time -f "%e %U %S" -o "$saida" "$@" >>"$log" 2>&1 || { local s=$?; rm -f "$saida"; return "$s"; }
  awk '{ printf "%.1f %.1f\n", $1, $2 + $3 }' "$saida"
  rm -f "$saida"
}
minutos() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }' | tr . ,; }

log="$(mktemp /tmp/quorvix-ci-tempo-log.XXXXXX)"
modelo="$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)"
echo "ci-tempo: $(date '+%Y-%m-%d %H:%M'), $(hostname), ${modelo:-processador sem nome}, $cores núcleo(s)${nucleos:+ (taskset -c $nucleos)} de $(grep -c ^processor /proc/cpuinfo); carga $(carga) no início"
# Each figure is printed as soon as its step ends.
compilacao="$(mede "$log" "$root/scripts/build.sh")" || {
  tail -30 "$log" >&2
  echo "ci-tempo: a compilação falhou (log em $log)" >&2
  exit 1
}
read -r c_parede c_cpu <<<"$compilacao"
echo "compilação a frio$([ "$cache" = 1 ] && echo ' (com o cache do compilador)'): $(minutos "$c_parede") min de parede, $(minutos "$c_cpu") min de CPU; carga $(carga)"
if [ "$testes" = 1 ]; then
  execucao="$(mede "$log" "$root/scripts/test.sh" "$@")" || {
    tail -30 "$log" >&2
    echo "ci-tempo: os testes falharam (log em $log)" >&2
    exit 1
  }
  read -r t_parede t_cpu <<<"$execucao"
  echo "testes: $(minutos "$t_parede") min de parede, $(minutos "$t_cpu") min de CPU; carga $(carga); $(grep -E 'tests passed' "$log" | tail -1)"
  grep -E '^test.sh: o servidor descartável usou' "$log" | tail -1 | sed 's/^test.sh: /  (fora da conta: /; s/$/)/' || true
  echo "total: $(minutos "$(awk -v a="$c_parede" -v b="$t_parede" 'BEGIN { print a + b }')") min de parede, $(minutos "$(awk -v a="$c_cpu" -v b="$t_cpu" 'BEGIN { print a + b }')") min de CPU"
fi
# .ninja_log: start and end in ms, then the output; the last entry of each output counts.
# sed reads the list to its end: a reader that stops early (head) would close the pipe on sort,
# which dies of SIGPIPE and, under pipefail, fails the script after it printed everything.
echo "passos mais longos da compilação (s, saída):"
awk -F'\t' 'NR > 1 { d[$4] = ($2 - $1) / 1000 } END { for (s in d) printf "%8.1f  %s\n", d[s], s }' \
  "$pasta/.ninja_log" | sort -rn | sed -n 1,12p
rm -f "$log"
