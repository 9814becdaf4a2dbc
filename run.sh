#!/usr/bin/env bash
# ./run.sh [PATH]: installs what is missing, builds, and opens the viewer on PATH.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_TESTS=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)"
viewer="$here/build/bin/Lumovira"
if [ ! -x "$viewer" ]; then
  echo "The viewer program is not built yet: the libraries built, the window comes later."
  exit 0
fi
# Relative paths stay relative to the caller's folder.
exec "$viewer" "$@"
