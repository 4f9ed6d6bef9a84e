#!/usr/bin/env bash
# Configures and builds into build/ (or $QVX_BUILD_DIR). Without arguments it builds the
# whole tree; with arguments, only those targets (run.sh builds the program and its tools).
# The build type is Release at -O2 without debug information, which keeps CI within its
# time; QVX_BUILD_TYPE=RelWithDebInfo (or Debug) gives a build to debug.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QVX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${QVX_BUILD_TYPE:-Release}" \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" ${QVX_CMAKE_ARGS:-}
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "${QVX_JOBS:-$(nproc)}" "${targets[@]}"
