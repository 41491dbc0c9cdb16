#!/usr/bin/env bash
# Installs what building and the tests need (packages-run.txt and
# packages.txt), builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test; then builds the program as
# users run it (GCC, optimised) and runs the whole-program tests there too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run test
source scripts/test-steps.sh
hal_test_configure build-test
hal_source_checks build-test
hal_gcc_configure build-test-gcc
hal_both_builds build-test build-test-gcc
hal_test_run build-test
hal_gcc_benchmarks_background build-test-gcc
hal_gcc_run build-test-gcc
hal_gcc_benchmarks_wait build-test-gcc
