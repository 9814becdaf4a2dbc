#!/usr/bin/env bash
# ./run.sh [PATH]: installs what building and running lack, builds the `dev` preset, and opens
# the viewer on PATH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh" run
# Presets are read from the current folder; the subshell keeps the caller's for PATH.
(cd "$here" && cmake --preset dev >/dev/null && cmake --build --preset dev -j"$(nproc)")
viewer="$here/build/bin/Lumovira"
if [ ! -x "$viewer" ]; then
  echo "The viewer program is not built yet: the libraries built, the window comes later."
  exit 0
fi
# Relative paths stay relative to the caller's folder.
exec "$viewer" "$@"
