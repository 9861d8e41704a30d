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
  "$root/build-play/apps/blaxinit" "${init_args[@]}"
  # The game's first start must come after blaxinit's stamp, and within that minute it
  # writes seconds below 10 with a leading blank, which sorts before blaxinit's "0": such a
  # start would fail its date check. Wait for a later second of 10 or more, or the next minute.
  read -r made made_second < <(date '+%Y%m%d%H%M %S')
  while read -r minute second < <(date '+%Y%m%d%H%M %S') && [[ $minute == "$made" ]]; do
    ((10#$second >= 10 && 10#$second > 10#$made_second)) && break
    sleep 0.2
  done
fi
if [[ -x $game ]]; then
  exec "$game" "$@"
fi
