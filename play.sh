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
game="$root/build-play/apps/BLAX31"
# Options the game would refuse are refused before a first start makes a filebase.
if [[ $skip_init == false && -x $game ]]; then
  "$game" "$@" --help >/dev/null
fi
if [[ $skip_init == false && ! -f BISYSLOG.DAT && -x "$root/build-play/apps/blaxinit" ]]; then
  made=$(date +%Y%m%d%H%M)
  "$root/build-play/apps/blaxinit" "${init_args[@]}"
  # Within the minute blaxinit stamped the new filebase, the game writes seconds below 10
  # with a leading blank, which sorts before blaxinit's "0": such a start would fail its
  # date check. Wait for second 10 or the next minute.
  while [[ $(date +%Y%m%d%H%M) == "$made" && 10#$(date +%S) -lt 10 ]]; do sleep 0.2; done
fi
if [[ -x $game ]]; then
  exec "$game" "$@"
fi
