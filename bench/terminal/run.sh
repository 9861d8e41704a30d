#!/usr/bin/env bash
# The terminal benchmark: BLAX31 itself through a pseudo-terminal, its output parsed by pyte
# (see blax_bench.py for what is measured and the goals).
# Usage: bench/terminal/run.sh [BUILD_DIR]   (builds what it needs first)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target BLAX31 blaxinit minimal_curses blax_title_picture \
  blax_factors >/dev/null
exec nice /usr/bin/python3 "$root/bench/terminal/blax_bench.py" "$build"
