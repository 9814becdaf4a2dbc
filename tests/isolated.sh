#!/usr/bin/env bash
# Runs one test with HOME and the XDG folders in a fresh temporary folder, so no test reads or
# writes a real user's files. The folder is removed afterwards.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/lumo-test.XXXXXX")
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
# No session bus unless a test starts its own: libdbus would otherwise fork dbus-launch from a
# viewer's bus thread, and a sanitized process's fork child can hang there, spinning, for good.
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" LUMO_TEST_ROOT="$root" \
       DBUS_SESSION_BUS_ADDRESS="unix:path=$root/runtime/no-bus"
"$@"
rc=$?
rm -rf "$root"
exit $rc
