#!/usr/bin/env bash
# Installs what the tests need, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/test-steps.sh
hal_test_configure build-test
hal_test_build build-test
hal_test_run build-test
