#!/usr/bin/env bash
# Installs what building and the tests need (packages-run.txt and
# packages.txt), builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test; then builds the program as
# users run it (GCC, optimised) and runs the whole-program tests there too.
# Both halves run to their ends whatever the other gives (failed sanitizer
# tests still leave the GCC half's tests and the benchmark programs to run);
# the command ends with both halves' results and fails when either failed.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
scripts/install-deps.sh run test || exit 1
source scripts/test-steps.sh
hal_half_step sanitizer test_configure build-test || hal_block_half sanitizer "its configure"
# The source rules fail the half but need nothing after them.
hal_half_step sanitizer source_checks build-test || true
hal_half_step gcc gcc_configure build-test-gcc || hal_block_half gcc "its configure"
hal_both_builds "$(hal_half_folder sanitizer build-test)" "$(hal_half_folder gcc build-test-gcc)"
hal_half_built sanitizer "${HAL_BUILD_STATUS[0]}" || hal_block_half sanitizer "its build"
hal_half_built gcc "${HAL_BUILD_STATUS[1]}" || hal_block_half gcc "its build"
hal_half_step sanitizer test_run build-test
hal_half_step gcc gcc_benchmarks_background build-test-gcc
hal_half_step gcc gcc_run build-test-gcc
hal_half_step gcc gcc_benchmarks_wait build-test-gcc
hal_halves_summary
