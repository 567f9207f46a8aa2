#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a fixed time on a copy of its corpus in the repo.
# Fails when a fuzzer reports a crash, a hang (one input over 10 s), a leak or a sanitizer error,
# and prints each failing input whole (base64), so that it can be replayed from the log.
# VELTO_FUZZ_SECONDS sets the time per fuzzer (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
seconds=${VELTO_FUZZ_SECONDS:-30}
build=build/fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link" -DVELTO_SANITIZE=address,undefined \
  -DVELTO_BUILD_FUZZERS=ON -DVELTO_BUILD_TESTS=OFF >/dev/null
# Only the fuzzers and what they link: the rest of the tree is built by the other test runs.
targets=()
for source in tests/fuzz/*Fuzzer.cpp; do
  name=$(basename "$source" Fuzzer.cpp)
  targets+=("fuzz_$name")
done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The fuzzers run side by side, each on one core; their reports follow in a fixed order.
pids=()
for target in "${targets[@]}"; do
  fuzzer="$build/fuzzers/$target"
  name=${target#fuzz_}
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  if [ -d "tests/fuzz/corpus/$name" ]; then
    cp -R "tests/fuzz/corpus/$name/." "$work/$name/corpus/"
  fi
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$name/artifacts/" "$work/$name/corpus" >"$work/$name/log" 2>&1 &
  pids+=("$!")
done

failed=0
for i in "${!targets[@]}"; do
  name=${targets[$i]#fuzz_}
  echo "== fuzz_$name for ${seconds}s"
  if wait "${pids[$i]}"; then
    grep -E '^(Done|stat::number_of_executed_units)' "$work/$name/log" || true
  else
    failed=1
    tail -n 80 "$work/$name/log"
    for input in "$work/$name/artifacts"/*; do
      [ -f "$input" ] || continue
      echo "-- failing input $(basename "$input") (base64):"
      base64 "$input"
    done
  fi
done
exit "$failed"
