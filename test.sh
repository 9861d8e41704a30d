#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-packages.sh"
"$root/scripts/build.sh" "$root/build" -DBLAX_TESTS=ON -DBLAX_BENCH=ON -DBLAX_WERROR=ON
cd "$root/build"
ctest --output-on-failure -j "$(nproc)"
