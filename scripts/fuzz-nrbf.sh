#!/usr/bin/env bash
# Fuzzes the NRBF reader with libFuzzer for SECONDS (default 20), under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the worked save files. Uses its own clang build in build/fuzz.
# Findings land in build/fuzz/nrbf-findings; the grown corpus stays in build/fuzz/nrbf-corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 1 ;;
esac
bash scripts/setup.sh

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLAVIA_FUZZ=ON -DPELLAVIA_SANITIZE=ON -DPELLAVIA_BENCH=OFF
cmake --build build/fuzz --target fuzz_nrbf

corpus=build/fuzz/nrbf-corpus
findings=build/fuzz/nrbf-findings
mkdir -p "$corpus" "$findings"
cp tests/engine/nrbf/data/*.bin "$corpus"/
build/fuzz/tests/engine/nrbf/fuzz_nrbf -max_total_time="$seconds" -rss_limit_mb=2048 \
  -artifact_prefix="$findings"/ "$corpus"
