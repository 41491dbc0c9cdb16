# The test command's three steps, shared by test.sh and time-test.sh so that
# what is timed is what runs. Source it from the repository's top folder.
# HALCYRA_TEST_CMAKE_ARGS adds configure options (CI turns warnings into errors).
# HAL_JOBS caps the build's and the test run's parallel jobs (default: every
# processor for the build, a few more for the tests; see hal_test_jobs), for
# machines shared with other builds.

# The sanitizer build uses clang, which compiles these sources without
# optimisation in about half the time GCC takes; scripts/run.sh builds with
# GCC, so both compilers keep seeing the code.
# Its debug information is line tables only: a sanitizer's report and a
# failed test's stack still name every function, file and line, and writing
# the types and variables as well cost a sixth of each compile and most of
# each link. A developer's own Debug build keeps CMake's full -g.
# Its areas' libraries are shared (HALCYRA_SHARED_LIBS): linked statically,
# each of the eighty-odd test programs held nearly every library's
# instrumented code, 120-300 MB apiece, and the folder's 13 GB filled the CI
# machine's disk. Linked once each (every file compiled position-
# independent), the whole folder is 2.9 GB and a test program 4-12 MB, the
# whole-program one 59 MB, with the same sanitizer checks; the full build took
# 417 s at six jobs on a loaded machine. The GCC build below stays static: it
# is the program users run.
hal_test_configure() {
  # shellcheck disable=SC2086  # the extra options are words
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DHALCYRA_SANITIZE=address,undefined -DHALCYRA_TESTS=ON -DHALCYRA_BENCH=OFF \
        -DHALCYRA_SHARED_LIBS=ON \
        ${HALCYRA_TEST_CMAKE_ARGS:-}
}

# The source tree's own rules, before anything is built: the libraries form
# layers (no link cycle in the configured build's graph, no include of a
# library that is not linked), each mail, function and fixed object id is
# defined once, and no test assertion hides in an unbraced if (a warning only
# a GCC build of the tests would show, and this command builds them with
# clang).
# All three run, and the step fails when any of them failed (the test
# command runs its steps without errexit).
hal_source_checks() {
  local status=0
  python3 scripts/check-layers.py --build "$1" || status=1
  python3 scripts/check-ids.py || status=1
  python3 scripts/check-test-braces.py || status=1
  return "$status"
}

hal_test_build() {
  cmake --build "$1" -j "${HAL_JOBS:-$(nproc)}"
}

# Test runs start more programs than there are processors: the whole-program
# tests wait on the simulated probe, which makes its frames and lines at their
# real rates, so with one test per processor about a third of the processor
# time stood idle on a two-processor machine; with two more, a sixth (ten
# shards of the whole-program tests under the sanitizers on two processors:
# 246 s at four at a time, 217 s at six, the same processor time). Four more
# keep it busy without the memory of a test per processor twice over on
# large machines.
#
# A whole-program shard under the sanitizers holds up to about 1.7 GB, and
# nineteen of them at once on a fifteen-processor machine with 23 GB and
# no swap took the machine into page reclaim: every shard ran into its
# time-out. So no more at a time than the memory there is holds.
hal_test_jobs() {
  local n mem
  n=$(( $(nproc) + 4 ))
  mem=$(awk '/^MemAvailable:/ { print int($2 / 1800000) }' /proc/meminfo 2>/dev/null)
  if [ -n "$mem" ] && [ "$mem" -ge 2 ] && [ "$mem" -lt "$n" ]; then n=$mem; fi
  echo "${HAL_JOBS:-$n}"
}

# The address sanitizer hands the pages of freed small blocks back to the
# system every five seconds by default, and the next program start in the
# same test process faults them in again: a whole-program shard took a
# quarter more page faults that way and 2-4 % more processor time. Keeping
# them changes nothing a sanitizer checks (freed blocks still wait in
# quarantine, poisoned) and little of the peak memory.
# The leak check's own scan crashed now and then at a whole-program shard's
# end, after every case had passed ("Tracer caught signal 11" in
# ScanRangeForPointers, at addresses below any mapping, with only the main
# thread left): the ranges it keeps for dynamic TLS, which it learns by
# intercepting __tls_get_addr, are the ones that can be stale there (the
# network share's client is opened at run time and brings libraries with
# TLS of their own). Without the interception those blocks are heap blocks
# like any other, reached through the loader's own table from the thread's
# TLS; the cases that open the share client report no leak with it.
# ctest in the folder $1 with the sanitizers' options, and the further ctest
# options after it (scripts/load-check.sh runs its shards so too).
hal_sanitizer_ctest() {
  local dir=$1
  shift
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_release_to_os_interval_ms=-1:intercept_tls_get_addr=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure "$@"
}

hal_test_run() {
  hal_sanitizer_ctest "$1" -j "$(hal_test_jobs)" --timeout 300
}

# The program as users run it: GCC at scripts/run.sh's build type. Static
# objects destroyed in another order, uninitialised reads and timing show up
# in one build and not the other, so the whole-program tests (the program
# started as a process, and the whole application with its machine) run in
# this build too. Only what they need is built: the libraries, the program
# and its test program, and the benchmark programs, which are timed
# optimised (the sanitizer build spent a ninth of its time on them). Debug
# information is left out: GCC makes the same code without it, and writing
# it is a third of this build's time. The test program's own sources are
# not the product: they drive it, and GCC compiles them unoptimised in half
# the time.
hal_gcc_configure() {
  # shellcheck disable=SC2086  # the extra options are words
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
        -DHALCYRA_TEST_CODE_OPTIONS=-O0 \
        -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DHALCYRA_TESTS=ON -DHALCYRA_BENCH=ON \
        ${HALCYRA_TEST_CMAKE_ARGS:-}
}

hal_gcc_build() {
  cmake --build "$1" -j "${HAL_JOBS:-$(nproc)}" --target halcyra test_application
}

# Both builds at once: the sanitizer build alone left a fifth of two
# processors idle (its generators, the links at its end), which the GCC
# build fills; no test runs while they build, so nothing waits on a
# processor but a compiler. The GCC build's output goes to build.log in its
# folder, shown when it fails.
# Each build's result stays in HAL_BUILD_STATUS (the sanitizer build's,
# then the GCC build's), for the test command's summary; an empty folder
# name leaves that build out (its configure failed), and it counts as
# failed.
hal_both_builds() {
  # Each run starts from a drive tree laid out afresh, as a fresh machine
  # has it: a tree kept from an earlier run holds the presets that run's
  # program saved, and the defaults built in since never reach them.
  local status=1 gcc_status=1 gcc=
  if [ -n "$2" ]; then
    rm -rf "$2/root"
    cmake --build "$2" -j "${HAL_JOBS:-$(nproc)}" --target halcyra test_application >"$2/build.log" 2>&1 &
    gcc=$!
  fi
  if [ -n "$1" ]; then
    rm -rf "$1/root"
    status=0
    hal_test_build "$1" || status=$?
  fi
  if [ -n "$gcc" ]; then
    gcc_status=0
    wait "$gcc" || gcc_status=$?
    if [ "$gcc_status" != 0 ]; then
      tail -n 60 "$2/build.log"
      echo "the GCC build failed" >&2
    fi
  fi
  HAL_BUILD_STATUS=("$status" "$gcc_status")
  [ "$status" = 0 ] && [ "$gcc_status" = 0 ]
}

# The benchmark programs, built while the GCC half's tests run, at the
# lowest priority: those tests wait on the simulated probe's real rates more
# than they compute, and on a two-processor machine this build fills that
# idle time instead of taking minutes of its own. At nice 19 it yields
# whenever a test wants a processor. Its output goes to
# benchmarks-build.log in the build folder.
hal_gcc_benchmarks_background() {
  # A process group of its own (job control on for the start), so that
  # stopping it reaches the compilers too.
  local monitor=$-
  set -m
  nice -n 19 cmake --build "$1" -j "${HAL_JOBS:-$(nproc)}" --target hal_benchmarks \
    >"$1/benchmarks-build.log" 2>&1 &
  HAL_GCC_BACKGROUND_PID=$!
  [[ $monitor == *m* ]] || set +m
  # A failed step ends the command: the build goes with it.
  trap 'hal_gcc_benchmarks_stop' EXIT
}

hal_gcc_benchmarks_stop() {
  if [ -n "${HAL_GCC_BACKGROUND_PID:-}" ]; then
    kill -TERM -- "-$HAL_GCC_BACKGROUND_PID" 2>/dev/null || true
    wait "$HAL_GCC_BACKGROUND_PID" 2>/dev/null || true
    HAL_GCC_BACKGROUND_PID=
  fi
}

hal_gcc_benchmarks_wait() {
  local status=0
  wait "$HAL_GCC_BACKGROUND_PID" || status=$?
  HAL_GCC_BACKGROUND_PID=
  trap - EXIT
  if [ "$status" != 0 ]; then
    tail -n 40 "$1/benchmarks-build.log"
    return 1
  fi
}

# The GCC half's whole-program tests wait on the simulated probe's real
# rates more than they compute: at six at a time on two processors they kept
# one and a half busy for about five minutes; at twelve, the same processor
# time in three and a half (at eighteen three and a third, each program
# slower beside the others). Sixteen at most keeps a large machine's memory
# to that of the sanitizer half's run.
hal_gcc_test_jobs() {
  local n
  n=$(nproc)
  n=$(( 3 * n + 6 ))
  echo "${HAL_JOBS:-$(( n > 16 ? 16 : n ))}"
}

# The whole-program tests: the program started as a process, and the
# whole-program test program's shards.
HAL_WHOLE_PROGRAM_TESTS='^(halcyra_starts_and_ends|test_application(:[a-z0-9_]+)?)$'

hal_gcc_run() {
  ctest --test-dir "$1" --output-on-failure -j "$(hal_gcc_test_jobs)" --timeout 300 -R "$HAL_WHOLE_PROGRAM_TESTS"
}

# The test command's record of its two halves. Each half runs to its own
# end whatever the other gives: the sanitizer half's failed tests still
# leave the GCC half's tests and the benchmark programs to run, and the
# command reports both halves at the end. Within a half a step that failed
# is the end of what needs it (no build after a failed configure, no tests
# after a failed build).
declare -A HAL_HALF_BLOCKED=()
HAL_STEP_RESULTS=()

# hal_record HALF STEP STATUS [FOLDER]: the step's result, and for a failed
# test run in FOLDER the tests ctest names as failed; returns STATUS.
hal_record() {
  local half=$1 step=$2 status=$3 folder=${4:-} failed
  if [ "$status" = 0 ]; then
    HAL_STEP_RESULTS+=("$half half: $step passed")
  else
    HAL_STEP_RESULTS+=("$half half: $step FAILED (status $status)")
    failed=$folder/Testing/Temporary/LastTestsFailed.log
    if [[ $step == *test* ]] && [ -n "$folder" ] && [ -s "$failed" ]; then
      HAL_STEP_RESULTS+=("  failed: $(cut -d: -f2- "$failed" | tr '\n' ' ' | sed 's/ $//')")
    fi
  fi
  return "$status"
}

# hal_half_step HALF STEP FOLDER...: hal_STEP on the folders unless the half
# cannot go on; the result recorded.
hal_half_step() {
  local half=$1 step=$2 status=0
  shift 2
  if [ -n "${HAL_HALF_BLOCKED[$half]:-}" ]; then
    HAL_STEP_RESULTS+=("$half half: $step not run (${HAL_HALF_BLOCKED[$half]} failed)")
    return 1
  fi
  "hal_$step" "$@" || status=$?
  hal_record "$half" "$step" "$status" "$1"
}

# The half's later steps do not run: what they need failed.
hal_block_half() {
  HAL_HALF_BLOCKED[$1]=${HAL_HALF_BLOCKED[$1]:-$2}
}

# The build's result (from HAL_BUILD_STATUS) as a step of the half.
hal_half_built() {
  if [ -n "${HAL_HALF_BLOCKED[$1]:-}" ]; then
    HAL_STEP_RESULTS+=("$1 half: build not run (${HAL_HALF_BLOCKED[$1]} failed)")
    return 1
  fi
  hal_record "$1" build "$2"
}

# The folder, unless the half cannot go on (then nothing).
hal_half_folder() {
  [ -n "${HAL_HALF_BLOCKED[$1]:-}" ] || echo "$2"
}

# Every step's result; fails when a step failed or did not run.
hal_halves_summary() {
  echo "== the test command's results"
  printf '%s\n' "${HAL_STEP_RESULTS[@]}"
  local line
  for line in "${HAL_STEP_RESULTS[@]}"; do
    [[ $line == *" FAILED "* || $line == *" not run "* ]] && { echo "the test command failed" >&2; return 1; }
  done
  echo "both halves passed"
}
