#!/usr/bin/env bash
# Times the test command as CI's two-core machine runs it: a clean build
# folder, the compiler cache off, pinned to two processors. Prints each step
# (configure, build, test) in wall-clock and processor seconds (user + sys of
# every process it started), the cost per thousand lines of code, and the
# slowest compiles and test programs. Packages are installed first, untimed.
#   scripts/time-test.sh [build folder]      (default build-timing)
#   HALCYRA_TIMING_CPUS=2,3 scripts/time-test.sh   other processors
# On a shared machine wall-clock time depends on what else runs; processor
# seconds depend on it much less, so compare those, and repeat.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-timing}
cpus=${HALCYRA_TIMING_CPUS:-0,1}
if [ -z "${HAL_TIMING_PINNED:-}" ]; then
  scripts/install-deps.sh run test
  HAL_TIMING_PINNED=1 exec taskset -c "$cpus" "$0" "$@"
fi
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1
source scripts/test-steps.sh

rm -rf "$dir"
mkdir -p "$dir"
# Each step's output stays with the build, for its warnings and test times.
logs=$dir/time-test-logs
mkdir -p "$logs"
TIMEFORMAT='%R %U %S'
printf '%-16s %9s %9s\n' step wall_s cpu_s
total_wall=0
total_cpu=0
# The steps in the test command's order. The benchmark programs are built in
# the background while the GCC half's tests run: their line shows what was
# left of that build after the tests (its processor time is counted there,
# when it is waited for).
for step in test_configure source_checks gcc_configure both_builds test_run gcc_benchmarks_background \
            gcc_run gcc_benchmarks_wait; do
  folder=$dir
  [[ $step == gcc_* ]] && folder=$dir-gcc
  [[ $step == gcc_configure ]] && rm -rf "$folder"
  args=("$folder")
  [[ $step == both_builds ]] && args=("$dir" "$dir-gcc")
  # In this shell, not a subshell: the background build outlives its step.
  if ! { time "hal_$step" "${args[@]}" >"$logs/$step.log" 2>&1; } 2>"$logs/$step.time"; then
    tail -n 40 "$logs/$step.log"
    echo "time-test: the $step step failed" >&2
    exit 1
  fi
  read -r wall user sys <"$logs/$step.time"
  name=${step#test_}; name=${name/run/test}; name=${name/_build_background/ build start}
  name=${name/_benchmarks_background/ benchmarks start}; name=${name/_benchmarks_wait/ benchmarks rest}
  name=${name/both_builds/both builds}
  name=${name/_/ }
  awk -v n="$name" -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%-16s %9.1f %9.1f\n", n, w, u + s }'
  total_wall=$(awk -v a="$total_wall" -v b="$wall" 'BEGIN { print a + b }')
  total_cpu=$(awk -v a="$total_cpu" -v u="$user" -v s="$sys" 'BEGIN { print a + u + s }')
done
printf '%-16s %9.1f %9.1f\n' total "$total_wall" "$total_cpu"

lines=$(git ls-files -z -- '*.cpp' '*.c' '*.h' | xargs -0 cat | wc -l)
echo "processors: $(nproc) ($cpus); lines of sources, tests, benchmarks and fuzz targets: $lines"
awk -v w="$total_wall" -v c="$total_cpu" -v l="$lines" \
  'BEGIN { printf "per thousand lines: %.1f s wall, %.1f processor-s\n", w * 1000 / l, c * 1000 / l }'

# The lists are cut by sed, which reads to the end: head stopped reading
# after its lines, sort died of the broken pipe, and with pipefail the
# timing of a passing run ended with a failure.
echo "slowest compiles and links (s):"
awk '!/^#/ { printf "%8.1f %s\n", ($2 - $1) / 1000, $4 }' "$dir/.ninja_log" "$dir-gcc/.ninja_log" | sort -rn | sed -n '1,8p'
echo "slowest tests (s):"
cat "$logs/test_run.log" "$logs/gcc_run.log" | grep -E 'Test +#[0-9]+: '  | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .* ([0-9.]+) sec$/\2 \1/' |
  sort -rn | sed -n '1,8p' | awk '{ printf "%8.1f %s\n", $1, $2 }'
