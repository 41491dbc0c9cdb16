#!/usr/bin/env bash
# Runs the whole-program tests (the program started as a process and every
# shard of test_application) three rounds in a row on an overcommitted
# machine, and names every case that failed in any round: a case that waits
# for a number of loop passes or milliseconds instead of the state it checks
# passes alone and fails here. Exits non-zero when any case failed.
#
#   scripts/load-check.sh [--cpus LIST] [--rounds N] [--build DIR]... [-R REGEX]
#
# --cpus LIST   the processors to use (taskset's list, e.g. 0-5; default:
#               every processor this shell may run on). The tests run
#               pinned to them, beside twice as many CPU-bound spinner
#               processes pinned to the same list at nice 19, below the
#               tests; the spinners are killed when the script ends, however
#               it ends.
# --rounds N    rounds (default 3).
# --build DIR   a configured build folder whose tests run (default
#               build-test, the sanitizer build of scripts/test-steps.sh;
#               give it twice, e.g. --build build-test --build
#               build-test-gcc, for both builds). Each is built first
#               (the program and the test program), without the load.
# -R REGEX      the ctest names to run (default: the whole-program tests).
#
# Each round lays the build's drive tree out afresh, as the test command
# does, and runs the tests as many at a time as the test command would on
# that many processors. The logs (each round's ctest output and log) stay in
# load-check-logs/ of each build folder. The cases are read from ctest's
# LastTest.log: run no other ctest in the same build folder meanwhile.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-steps.sh

cpus=$(taskset -pc $$ | sed 's/.*: *//')
rounds=3
builds=()
regex=$HAL_WHOLE_PROGRAM_TESTS
while [ $# -gt 0 ]; do
  case $1 in
    --cpus) cpus=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --build) builds+=("$2"); shift 2 ;;
    -R) regex=$2; shift 2 ;;
    *) echo "load-check.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ ${#builds[@]} -gt 0 ] || builds=(build-test)
for dir in "${builds[@]}"; do
  [ -f "$dir/CMakeCache.txt" ] || { echo "load-check.sh: $dir is not a configured build folder" >&2; exit 2; }
done
# The list's processor count, as taskset sees it.
ncpus=$(taskset -c "$cpus" nproc)

spinners=()
tests=
stop_spinners() {
  local pid
  for pid in "${spinners[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${spinners[@]}"; do wait "$pid" 2>/dev/null || true; done
  spinners=()
}
# Interrupted, the script ends the round's tests too (their process group).
stop_all() {
  if [ -n "$tests" ]; then
    kill -TERM -- "-$tests" 2>/dev/null || true
    wait "$tests" 2>/dev/null || true
  fi
  stop_spinners
}
trap stop_all EXIT
trap 'exit 130' INT TERM
# A spinner also ends by itself once this script is gone, killed or not.
start_spinners() {
  local i
  for ((i = 0; i < 2 * ncpus; ++i)); do
    nice -n 19 taskset -c "$cpus" bash -c \
      'while kill -0 "$1" 2>/dev/null; do for ((j = 0; j < 200000; ++j)); do :; done; done' _ $$ &
    spinners+=($!)
  done
}

# The cases one ctest log names as failed: a GoogleTest failure, or the case
# that was running when its program crashed or ran out of time.
failed_cases() {
  awk '
    /^[0-9]+\/[0-9]+ Test: / { test = $3; running = ""; failed = 0 }
    /^\[ RUN      \] / { running = $4 }
    /^\[       OK \] / { running = "" }
    /^\[  FAILED  \] [A-Za-z0-9_\/]+\.[A-Za-z0-9_\/]+/ {
      if ($4 == running) { print $4 " (" test ")"; failed = 1 }
      running = ""
    }
    /^Test Failed/ || /^Test time-out/ || /^Test Timeout/ {
      if (running != "") print running " (" test ", did not end)"
      else if (!failed) print test " (the program failed outside a case)"
    }
  ' "$1" | sort -u
}

declare -A rounds_of=()
for dir in "${builds[@]}"; do
  logs=$dir/load-check-logs
  mkdir -p "$logs"
  for ((round = 1; round <= rounds; ++round)); do
    rm -rf "$dir/root"
    cmake --build "$dir" -j "${HAL_JOBS:-$(nproc)}" --target halcyra test_application >"$logs/build.log" 2>&1 ||
      { tail -n 40 "$logs/build.log"; echo "load-check.sh: $dir does not build" >&2; exit 1; }
    jobs=$(taskset -c "$cpus" bash -c 'source scripts/test-steps.sh && hal_test_jobs')
    start_spinners
    began=$(date +%s)
    status=0
    # In the background, in a process group of its own, so that a signal
    # reaches this script at once (bash runs a trap only after the command
    # in the foreground ends) and the trap can end the tests.
    set -m
    taskset -c "$cpus" bash -c 'source scripts/test-steps.sh && hal_sanitizer_ctest "$@"' _ "$dir" \
      -j "$jobs" --timeout 900 -R "$regex" >"$logs/round$round.out" 2>&1 &
    tests=$!
    set +m
    wait "$tests" || status=$?
    tests=
    took=$(($(date +%s) - began))
    stop_spinners
    cp "$dir/Testing/Temporary/LastTest.log" "$logs/round$round.log"
    cases=$(grep -c '^\[       OK \]\|^\[  FAILED  \] [A-Za-z0-9_/]*\.[A-Za-z0-9_/]* (' "$logs/round$round.log" || true)
    summary=$(grep -E '^[0-9]+% tests passed' "$logs/round$round.out" || echo "ctest ended with $status")
    mapfile -t failed < <(failed_cases "$logs/round$round.log")
    echo "$dir round $round: $summary; $cases cases, ${#failed[@]} failed, $took s on $ncpus processors ($cpus) beside $((2 * ncpus)) spinners, $jobs at a time"
    for f in "${failed[@]}"; do
      echo "  failed: $f"
      key="$dir ${f%% *}"
      rounds_of[$key]="${rounds_of[$key]:-} $round"
    done
    if [ "$status" != 0 ] && [ ${#failed[@]} = 0 ]; then
      echo "  ctest failed ($status) and no case is named: see $logs/round$round.out" >&2
      rounds_of["$dir ctest"]="${rounds_of["$dir ctest"]:-} $round"
    fi
  done
done

if [ ${#rounds_of[@]} -gt 0 ]; then
  echo "failed in some round (build, case: rounds):"
  for key in "${!rounds_of[@]}"; do echo "  $key:${rounds_of[$key]}"; done | sort
  exit 1
fi
echo "no case failed in $rounds rounds"
