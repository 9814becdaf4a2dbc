#!/usr/bin/env bash
# Runs one GUI test on an X display of its own (Xvfb), so windows of tests that run at the same
# time never take each other's focus or keys. Xvfb picks a free display number itself.
set -u
out=$(mktemp "${TMPDIR:-/tmp}/lumo-xvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension GLX +render -noreset -nolisten tcp \
  3>"$out" 2>/dev/null &
xvfb=$!
for _ in $(seq 200); do
  [ -s "$out" ] && break
  sleep 0.05
done
display=$(head -n 1 "$out")
rm -f "$out"
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=":$display"
"$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $rc
