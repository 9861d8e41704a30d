#!/usr/bin/env bash
# Builds the programs and starts the game in run/, a working directory holding the factor
# file, the title picture and the filebase (made by blaxinit on the first start). Every
# argument goes to BLAX31 (./play.sh --window plays in a window of its own); blaxinit comes
# up in a window too when asked for one.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
init_args=()
skip_init=false
for arg in "$@"; do
  case $arg in
    --window) init_args+=(--window) ;;
    --help | -h | --version) skip_init=true ;;
  esac
done
"$root/scripts/ensure-packages.sh"
"$root/scripts/build.sh" "$root/build-play" -DBLAX_TESTS=OFF -DBLAX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
run="$root/run"
mkdir -p "$run"
for f in BIFACTRS.DAT blax31x.PCX; do
  [[ -f "$root/build-play/data/$f" ]] && cp -f "$root/build-play/data/$f" "$run/$f"
done
cd "$run"
if [[ $skip_init == false && ! -f BISYSLOG.DAT && -x "$root/build-play/apps/blaxinit" ]]; then
  "$root/build-play/apps/blaxinit" "${init_args[@]}"
fi
if [[ -x "$root/build-play/apps/BLAX31" ]]; then
  exec "$root/build-play/apps/BLAX31" "$@"
fi
