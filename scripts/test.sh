#!/usr/bin/env bash
# Set-up, build and every test. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh "$@"
build_dir=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" ${CTEST_ARGS:-}
