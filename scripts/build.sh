#!/usr/bin/env bash
# Configures and builds into build/ (or $QVX_BUILD_DIR). Without arguments it builds the
# whole tree; with arguments, only those targets (run.sh builds the program and its tools;
# a test's name builds the test program that holds it).
# The build type is Release at -O2 without debug information, which keeps CI within its
# time; QVX_BUILD_TYPE=RelWithDebInfo (or Debug) gives a build to debug.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QVX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${QVX_BUILD_TYPE:-Release}" \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" ${QVX_CMAKE_ARGS:-}
# A test (a `qvx_test` name) is built as the test program that holds it.
programas="$build/tests/programas_de_teste.txt"
targets=()
for t in "$@"; do
  programa="$(awk -v t="$t" '$1 == t { print $2 }' "$programas" 2>/dev/null || true)"
  targets+=(--target "${programa:-$t}")
done
cmake --build "$build" -j "${QVX_JOBS:-$(nproc)}" "${targets[@]}"
