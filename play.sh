#!/usr/bin/env bash
# Builds the programs and starts the game in run/, a working directory holding the factor
# file, the title picture and the filebase (made by blaxinit on the first start).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/ensure-packages.sh"
"$root/scripts/build.sh" "$root/build-play" -DBLAX_TESTS=OFF -DBLAX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
run="$root/run"
mkdir -p "$run"
for f in BIFACTRS.DAT blax31x.PCX; do
  [[ -f "$root/build-play/data/$f" ]] && cp -f "$root/build-play/data/$f" "$run/$f"
done
cd "$run"
if [[ ! -f BISYSLOG.DAT && -x "$root/build-play/apps/blaxinit" ]]; then
  "$root/build-play/apps/blaxinit"
fi
if [[ -x "$root/build-play/apps/BLAX31" ]]; then
  exec "$root/build-play/apps/BLAX31"
fi
