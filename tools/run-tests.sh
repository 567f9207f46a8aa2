#!/usr/bin/env bash
# Builds and runs every test under AddressSanitizer and UndefinedBehaviorSanitizer, the tests
# labelled "concurrency" again under ThreadSanitizer, and the libFuzzer targets for a short time.
# ctest's summary of the AddressSanitizer run stays the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
# A developer's machine: the benchmarks' peer plug-in too, which a musician's install leaves out.
bash tools/install-dependencies.sh --benchmark-peer
# The window tests need an X server; they are never skipped.
source tools/xvfb.sh
start_private_xvfb

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DVELTO_SANITIZE=thread -DVELTO_ONLY_CONCURRENCY_TESTS=ON >/dev/null
cmake --build build/tsan -j"$jobs"
# ThreadSanitizer's shadow memory needs a fixed address layout.
setarch "$(uname -m)" -R ctest --test-dir build/tsan -L concurrency -j"$jobs" --output-on-failure --no-tests=ignore

bash tools/run-fuzzers.sh

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DVELTO_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j"$jobs"
ctest --test-dir build/asan -j"$jobs" --output-on-failure
