#!/usr/bin/env bash
# Fails when a C++ source of the repository differs from what clang-format makes of it
# (.clang-format at the top). Mend with: clang-format -i FILE
set -uo pipefail
cd "$(dirname "$0")/.."
bad=$(git ls-files -z --cached --others --exclude-standard '*.cpp' '*.h' \
  | xargs -0 -r -n 20 -P "$(nproc)" sh -c \
      'for f do clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh \
  | sort)
if [ -n "$bad" ]; then
  echo "check-format: these files are not formatted (run clang-format -i on them):"
  printf '  %s\n' $bad
  exit 1
fi
