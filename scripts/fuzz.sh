#!/usr/bin/env bash
# Runs fuzz targets from their committed seed corpora, one after another,
# each for SECONDS with an allocation cap, so that a reader that allocates for
# what a header claims fails like a crash does:
#
#   scripts/fuzz.sh SECONDS [TARGET...]     (default: every target built)
#
# Build first (see README): build-fuzz/fuzz/fuzz_<target>. The corpus each run
# grows is kept in build-fuzz/corpus/<target>, apart from the committed seeds
# in fuzz/corpus/<target>; findings go to build-fuzz/findings/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
build=${HALCYRA_FUZZ_BUILD:-build-fuzz}
if [ $# -eq 0 ]; then
  set -- $(cd "$build/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
fi
failed=0
for target in "$@"; do
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  echo "== $target ($seconds s)"
  if ! "$build/fuzz/fuzz_$target" "$work" "fuzz/corpus/$target" \
      -max_total_time="$seconds" -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=20 \
      -artifact_prefix="$findings/" -print_final_stats=1 > "$findings/log" 2>&1; then
    echo "   finding: see $findings"
    failed=1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$findings/log" | tr '\n' ' ' || true
  echo
done
exit $failed
