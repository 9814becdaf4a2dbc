#!/usr/bin/env bash
# ./test.sh: installs what is missing, checks the library graph, builds with the sanitizers and
# runs every test.
# GUI and GL tests each get an Xvfb display of their own (tests/xdisplay.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh"

# Real images for the tests; tests that need them skip with a message when the fetch failed.
export LUMO_CORPUS=${LUMO_CORPUS:-$HOME/.cache/lumovira/corpus}
fetch="$here/../shared/corpus/fetch.sh"
if [ ! -f "$LUMO_CORPUS/SHA256SUMS" ] && [ -f "$fetch" ]; then
  echo "Fetching the image corpus into $LUMO_CORPUS"
  bash "$fetch" "$LUMO_CORPUS" > "$here/corpus-fetch.log" 2>&1 \
    || echo "Corpus fetch failed (see corpus-fetch.log); corpus tests will skip."
fi

# No dependency cycle, every include linked, docs/ARCHITECTURE.md naming every target.
python3 "$here/scripts/check-graph.py"

build="$here/build-test"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
