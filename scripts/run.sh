#!/bin/sh
# Builds VYN Manager and starts it against a simulated device on 127.0.0.1,
# with a data folder of its own under run-data/, so nothing here ever talks
# to a real network or touches your own settings.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)

sh scripts/install-deps.sh
cmake -S "$ROOT" -B "$ROOT/build/run" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYN_BUILD_TESTS=OFF
cmake --build "$ROOT/build/run" -j "$(nproc 2>/dev/null || echo 2)"
echo "Built. The simulated device and the program arrive with later work."
