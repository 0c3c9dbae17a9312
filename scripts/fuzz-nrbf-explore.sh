#!/usr/bin/env bash
# Exploratory fuzzing of the NRBF reader for SECONDS (default 300) with a random seed, growing a
# corpus kept in build/fuzz/nrbf-explore between runs. Not part of the test command: what it finds
# is copied into the committed corpus (tests/engine/nrbf/corpus), where the deterministic fuzzing
# and the NrbfCorpus test check it from then on. Mend the reader or the writer, then commit the file.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-300}"
case "$seconds" in
  ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 1 ;;
esac
bash scripts/setup.sh

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPELLAVIA_FUZZ=ON -DPELLAVIA_SANITIZE=ON -DPELLAVIA_BENCH=OFF
cmake --build build/fuzz --target fuzz_nrbf

grown=build/fuzz/nrbf-explore
findings=build/fuzz/nrbf-explore-findings
mkdir -p "$grown" "$findings"
status=0
build/fuzz/tests/engine/nrbf/fuzz_nrbf -max_total_time="$seconds" -rss_limit_mb=2048 \
  -artifact_prefix="$findings"/ "$grown" tests/engine/nrbf/corpus tests/engine/nrbf/data || status=$?

found=0
for f in "$findings"/*; do
  [ -f "$f" ] || continue
  cp "$f" tests/engine/nrbf/corpus/"finding-$(sha1sum "$f" | cut -c1-16).bin"
  rm "$f"
  found=$((found + 1))
done
if [ "$found" -gt 0 ]; then
  echo "fuzz-nrbf-explore: $found finding(s) added to tests/engine/nrbf/corpus; mend them and commit the files" >&2
  exit 1
fi
exit "$status"
