#!/usr/bin/env bash
# The install rules: installs the build into a fresh prefix (with a blank in its name), checks
# the layout, validates the desktop entry, the MIME package and the metainfo, starts the
# installed launcher on a picture and sees the viewer, its decoder and its plug-ins run from the
# application folder and the picture on the screen, uninstalls by the manifest, and stages an
# install with DESTDIR as a packager does.
# usage: tests/isolated.sh tests/xdisplay.sh tests/tst_install.sh BUILD_DIR [CMAKE]
set -u
build=$1
cmake=${2:-cmake}
root=${LUMO_TEST_ROOT:?run under tests/isolated.sh}
prefix="$root/my prefix"
app="$prefix/lib/lumovira"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The installed program must find nothing of the build tree.
unset LUMO_BIN_DIR LUMO_PLUGIN_DIR

"$cmake" --install "$build" --prefix "$prefix" >"$root/install.log" 2>&1 ||
  { cat "$root/install.log"; fail "cmake --install"; }

# The layout.
for file in bin/Lumovira lib/lumovira/lumo_viewer lib/lumovira/lumo_decoder lib/lumovira/Kavrosel; do
  [ -f "$prefix/$file" ] && [ -x "$prefix/$file" ] || fail "$file is not installed"
done
[ "$prefix/bin/Kavrosel" -ef "$app/Kavrosel" ] || fail "bin/Kavrosel does not lead to the selector"
for plugin in libTindrel.so libQuillomar.so uploaders/libOstrevan.so; do
  [ -f "$app/plugins/$plugin" ] || fail "plugins/$plugin is not installed"
done
doc="$prefix/share/doc/lumovira"
for name in LGPL.txt LGPL_EXCEPTION.txt license-fi.txt license-cv.txt; do
  [ -s "$doc/$name" ] || fail "$doc/$name is missing"
  [ "$app/$name" -ef "$doc/$name" ] || fail "the About page's $name does not lead to $doc"
done
grep -q "Bitstream Vera" "$doc/license-dejavu.txt" || fail "the font's licence is missing"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x$size/apps/lumovira.png"
  [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x$size" ] || fail "no $size px icon"
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/lumovira.svg" ] || fail "no scalable icon"

# The desktop files.
entry="$prefix/share/applications/lumovira.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qxF "Exec=\"$prefix/bin/Lumovira\" %F" "$entry" || fail "Exec does not name the installed launcher"
grep -qxF "TryExec=$prefix/bin/Lumovira" "$entry" || fail "TryExec does not name the installed launcher"
appstreamcli validate --no-net --strict "$prefix/share/metainfo/org.lumovira.Lumovira.metainfo.xml" \
  >"$root/appstream.log" 2>&1 || { cat "$root/appstream.log"; fail "appstreamcli validate"; }
# The installed package in a database of its own beside the system's, as update-mime-database
# builds it in a user's folder.
mime="$root/mime-check"
mkdir -p "$mime/mime/packages"
cp "$prefix/share/mime/packages/lumovira-mime.xml" "$mime/mime/packages/" || fail "no MIME package"
update-mime-database "$mime/mime" >"$root/mime.log" 2>&1 || { cat "$root/mime.log"; fail "update-mime-database"; }
type_of() {
  XDG_DATA_DIRS="$mime:/usr/share" GIO_USE_VFS=local gio info -a standard::content-type "$1" |
    sed -n 's/^ *standard::content-type: //p'
}
printf 'Format: 3.0 (quilt)\nSource: lumo\n' >"$root/lumo.dsc"
printf 'raw' >"$root/frame.3fr"
[ "$(type_of "$root/frame.3fr")" = image/x-hasselblad-3fr ] || fail "*.3fr is $(type_of "$root/frame.3fr")"
case "$(type_of "$root/lumo.dsc")" in
  image/*) fail "a Debian source-control file is $(type_of "$root/lumo.dsc")" ;;
esac

# The installed launcher on a picture: the viewer and its first decoder run from the application
# folder and the picture reaches the screen; the plug-ins, loaded when first needed, come from
# its plugins/: the upload plug-in when the context menu is built (its Share row), the EXIF
# plug-in when R turns the JPEG in the crop and rotate editor (the crop snapped for a lossless
# save).
convert -size 320x240 xc:'#ff0000' "$root/red.jpg" || fail "convert"
"$prefix/bin/Lumovira" "$root/red.jpg" >"$root/viewer.log" 2>&1 &
viewer=$!
children() {
  for status in /proc/[0-9]*/status; do
    awk -v p="$1" '/^PPid:/ && $2 == p { split(FILENAME, a, "/"); print a[3] }' "$status" 2>/dev/null
  done
}
# Ends the viewer and the decoders it started.
finish() {
  local decoders
  decoders=$(children "$viewer")
  kill "$viewer" 2>/dev/null
  wait "$viewer" 2>/dev/null
  for child in $decoders; do kill "$child" 2>/dev/null; done
}
stop() {
  finish
  cat "$root/viewer.log"
  fail "$@"
}
# The maps name files by their canonical paths.
mapped() { grep -qF "$(readlink -f "$app/plugins/$1")" "/proc/$viewer/maps" 2>/dev/null; }
# Waits up to 30 s for a condition (a command).
await() {
  for _ in $(seq 60); do
    kill -0 "$viewer" 2>/dev/null || return 1
    "$@" && return 0
    sleep 0.5
  done
  return 1
}
runs_installed() {
  [ "/proc/$viewer/exe" -ef "$app/lumo_viewer" ] || return 1
  for child in $(children "$viewer"); do
    [ "/proc/$child/exe" -ef "$app/lumo_decoder" ] && return 0
  done
  return 1
}
shows_the_picture() {
  import -window root "$root/shot.png" 2>/dev/null || return 1
  local red
  red=$(convert "$root/shot.png" -alpha off -fuzz 5% -fill black +opaque '#ff0000' -fill white \
    -opaque '#ff0000' -format '%[fx:int(mean*w*h)]' info: 2>/dev/null)
  [ "${red:-0}" -ge 20000 ]
}
await runs_installed || stop "the viewer and its decoder do not run from $app"
await shows_the_picture || stop "the picture did not reach the screen"
window=$(xdotool search --onlyvisible --pid "$viewer" | head -n 1)
[ -n "$window" ] || stop "no window"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT / 2)) click 3
await mapped uploaders/libOstrevan.so || stop "the upload plug-in was not loaded from $app/plugins/uploaders"
xdotool key --window "$window" Escape
xdotool windowfocus --sync "$window" key --window "$window" r
await mapped libQuillomar.so || stop "the EXIF plug-in was not loaded from $app/plugins"
finish

# The uninstall line of the README leaves no file behind.
xargs -d '\n' rm <"$build/install_manifest.txt" || fail "uninstall"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "left after the uninstall: $left"

# A staged install for a package of the prefix /usr.
stage="$root/stage"
DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr >"$root/install.log" 2>&1 ||
  { cat "$root/install.log"; fail "cmake --install with DESTDIR"; }
[ -x "$stage/usr/bin/Lumovira" ] && [ -x "$stage/usr/lib/lumovira/lumo_viewer" ] || fail "nothing staged"
grep -qxF 'Exec="/usr/bin/Lumovira" %F' "$stage/usr/share/applications/lumovira.desktop" ||
  fail "the staged entry does not name /usr/bin/Lumovira"
[ "$(readlink "$stage/usr/bin/Kavrosel")" = ../lib/lumovira/Kavrosel ] || fail "the staged link is not relative"
# The manifest names the files as installed, without the stage.
while IFS= read -r file; do
  [ -e "$stage$file" ] || [ -L "$stage$file" ] || fail "$file is not in the stage"
done <"$build/install_manifest.txt"
exit 0
