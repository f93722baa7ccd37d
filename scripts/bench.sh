#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all. BENCH_FILTER narrows them down.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build-bench} bash scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DEMBLARO_BENCH=ON
build_dir=${BUILD_DIR:-build-bench}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for b in "$build_dir"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  HOME="$home" XDG_RUNTIME_DIR="$home" CUPS_SERVER="$home/no-cups.sock" "$b" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true ${BENCH_FILTER:+--benchmark_filter="$BENCH_FILTER"}
done
