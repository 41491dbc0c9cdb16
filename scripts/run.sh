#!/usr/bin/env bash
# Installs what building and running Halcyra need (scripts/packages-run.txt),
# builds it and starts it (simulated hardware, built-in defaults). Arguments
# are passed to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALCYRA_TESTS=OFF
cmake --build build
exec build/halcyra "$@"
