#!/usr/bin/env bash
# ./test.sh: installs what building and the tests lack, checks the library graph and the
# formatting, builds the `test` preset (the sanitizers, warnings as errors) and runs every test,
# the install test among them, the valgrind ones last.
# Extra arguments go to ctest.
# GUI and GL tests each get an Xvfb display of their own (tests/xdisplay.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/deps.sh" test

# Real images for the tests; tests that need them skip with a message when the fetch failed.
export LUMO_CORPUS=${LUMO_CORPUS:-$HOME/.cache/lumovira/corpus}
fetch="$here/../shared/corpus/fetch.sh"
if [ ! -f "$LUMO_CORPUS/SHA256SUMS" ] && [ -f "$fetch" ]; then
  echo "Fetching the image corpus into $LUMO_CORPUS"
  bash "$fetch" "$LUMO_CORPUS" > "$here/corpus-fetch.log" 2>&1 \
    || echo "Corpus fetch failed (see corpus-fetch.log); corpus tests will skip."
fi

# Presets are read from the current folder.
cd "$here"
# No dependency cycle, every include linked, docs/ARCHITECTURE.md naming every target.
python3 scripts/check-graph.py
# Every C++ source formatted by .clang-format.
scripts/check-format.sh
cmake --preset test >/dev/null
cmake --build --preset test -j"$(nproc)"
ctest --preset test -j"$(nproc)" "$@"
# The few tests that run under valgrind (uninitialised memory), a few seconds.
ctest --preset valgrind "$@"
