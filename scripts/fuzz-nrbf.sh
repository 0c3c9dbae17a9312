#!/usr/bin/env bash
# The test command's fuzzing of the NRBF reader: libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, with a fixed seed and a fixed number of runs, starting from the worked
# save files and the committed corpus of every earlier finding (tests/engine/nrbf/corpus). The same
# tree gives the same run, so it cannot fail by chance. Longer fuzzing that looks for new findings
# is scripts/fuzz-nrbf-explore.sh. Uses its own clang build in build/fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-300000}"
case "$runs" in
  ''|*[!0-9]*) echo "usage: $0 [RUNS]" >&2; exit 1 ;;
esac
bash scripts/setup.sh

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLAVIA_FUZZ=ON -DPELLAVIA_SANITIZE=ON -DPELLAVIA_BENCH=OFF
cmake --build build/fuzz --target fuzz_nrbf

# New inputs go to a fresh scratch folder; the committed folders are only read.
work=build/fuzz/nrbf-deterministic
findings=build/fuzz/nrbf-findings
rm -rf "$work"
mkdir -p "$work" "$findings"
# Same run every time: a fixed seed and run count, no timed corpus reloads, and fixed addresses
# (comparisons of pointers feed the mutations too). Where address randomisation cannot be turned
# off, the run still only fails on a real finding, but its path may differ.
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed=(setarch "$(uname -m)" -R); fi
"${fixed[@]}" build/fuzz/tests/engine/nrbf/fuzz_nrbf -seed=1 -runs="$runs" -reload=0 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings"/ "$work" tests/engine/nrbf/corpus tests/engine/nrbf/data
