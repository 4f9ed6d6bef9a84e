#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $QVX_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QVX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${QVX_BUILD_TYPE:-RelWithDebInfo}" ${QVX_CMAKE_ARGS:-}
cmake --build "$build" -j "$(nproc)"
