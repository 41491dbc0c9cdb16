#!/usr/bin/env bash
# Runs the threaded tests under ThreadSanitizer: every test program labelled
# platform, kernel or imaging (the platform layer, the kernel, the simulator
# layer's synchronisation tools, the application shell, the imaging engine,
# its threads, the probe link and the imaging views and records), the
# threaded cases of four larger programs (the background task worker, the
# message boxes asked for from worker threads, the loop's wake from
# another thread, the DICOM job scheduling with scripted and real peers,
# the DICOM manager's listener and the transaction object), and then the
# whole program in
# an SDL window under Xvfb, driven by real keys: it freezes and saves in B,
# M/B and PW+B and ends. Every step runs; the script fails when any did.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run test || exit 1

labels='platform|kernel|imaging'
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# clang compiles these sources unoptimised in about half the time GCC takes.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DHALCYRA_SANITIZE=thread -DHALCYRA_TESTS=ON "${launcher[@]}" || exit 1
# The programs the labels select (a sharded program is one program), read
# from CTest itself, so that a test given a label is built as well as run.
mapfile -t programs < <(ctest --test-dir build-tsan -N -L "$labels" | sed -n 's/^ *Test *#[0-9]*: \([^: ]*\).*/\1/p' | sort -u)
[ "${#programs[@]}" -gt 0 ] || { echo "tsan.sh: no test carries the labels $labels" >&2; exit 1; }
# A test that runs a program built under another name (the start-and-end
# check runs halcyra itself) is no target of its own: build only the names
# the build knows.
mapfile -t targets < <(ninja -C build-tsan -t targets all | sed -n 's/^\([^:/]*\): phony$/\1/p')
mapfile -t programs < <(printf '%s\n' "${programs[@]}" | grep -Fxf <(printf '%s\n' "${targets[@]}"))
cmake --build build-tsan --target "${programs[@]}" test_commontool test_arch test_dicomnet test_dicomapp halcyra \
  halcyra_root || exit 1

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
failed=()
step() {
  echo "== $1"
  shift
  "$@" || failed+=("$*")
}

step "labelled programs: ${programs[*]}" \
  ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" --timeout 900 -L "$labels"
# The threaded cases of two larger programs, picked by GoogleTest's filter.
in_tests() { (cd build-tsan/tests && "$@"); }
step "task worker and message boxes" in_tests ./test_commontool --gtest_filter='TaskWorkerTest.*:InfoHandlerBox.*'
step "task messages, the loop's wake and its queue at exit" in_tests ./test_arch --gtest_filter='TaskMsgTest.*:LoopTest.AWake*:LoopTest.WorkersPosting*'
step "DICOM job scheduling" in_tests ./test_dicomnet --gtest_filter='*JobSchedulerTest.*:*FrameworkTest.*'
step "DICOM manager and transactions" in_tests ./test_dicomapp --gtest_filter='DcmMngTest.*:*DicomTransTest.*'
step "the whole program under Xvfb" scripts/tsan-session.sh build-tsan

if [ "${#failed[@]}" -gt 0 ]; then
  printf 'tsan.sh: failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "tsan.sh: every step ran clean"
