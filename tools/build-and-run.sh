#!/usr/bin/env bash
# Builds everything in Release and runs the benchmarks briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTO_BUILD_TESTS=OFF -DVELTO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/release -j"$jobs"
for bench in build/release/bench/bench_*; do
  [ -x "$bench" ] || continue
  echo "== ${bench##*/}"
  # A brief run on a machine that may be busy: a missed speed target is reported, a wrong output still fails.
  "$bench" --benchmark_min_time=0.05 --report-target-misses
done
# The whole editor with its demo state, drawn offscreen; the kit opens an editor only on a window.
mkdir -p out && (source tools/xvfb.sh && start_private_xvfb && build/release/tools/editorrender/velto-editor-render out/velto-editor.png)
