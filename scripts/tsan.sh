#!/usr/bin/env bash
# Runs the threaded tests (platform layer, kernel, the simulator layer's
# synchronisation tools, the application shell, the background task worker,
# the message boxes asked for from worker threads, the imaging threads and the
# probe link) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALCYRA_SANITIZE=thread -DHALCYRA_TESTS=ON
cmake --build build-tsan --target test_pal test_kernel test_simulator_sync test_winenv test_commontool test_arch \
  test_imgthreads test_probelink test_imagingpipeline
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp
ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -L 'platform|kernel|imaging'
# The threaded cases of two larger programs, picked by GoogleTest's filter.
(cd build-tsan/tests && ./test_commontool --gtest_filter='TaskWorkerTest.*:InfoHandlerBox.*' &&
  ./test_arch --gtest_filter='TaskMsgTest.*')
