#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CI: builds the Debian package, checks it with lintian, installs it with apt-get, checks the
# installed program and its desktop files (and that it becomes the default program for no kind
# of file), removes the package again and checks that nothing of it is left.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

deb=$(bash scripts/package.sh | tail -1)
echo "package-check: $deb"
# Debian's package checker (installed here, not by install-deps: only this check needs it):
# any error or warning fails the check.
if ! command -v lintian >/dev/null; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends lintian >/dev/null
fi
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
echo "package-check: lintian finds no error or warning"

# What opens each kind of file, as GIO decides it in a clean tree (no mimeapps.list of a
# user or of the desktop, the system's applications only): Kelvora must change none of it.
mime_types=(application/octet-stream inode/directory text/plain text/html image/png image/jpeg
  image/svg+xml application/pdf application/zip audio/mpeg video/mp4 x-scheme-handler/file)
mime_home=$(mktemp -d)
mkdir -p "$mime_home"/{config,data,config-dirs}
gio_mime() {
  env -i PATH="$PATH" LANG=C.UTF-8 HOME="$mime_home" XDG_CONFIG_HOME="$mime_home/config" \
    XDG_DATA_HOME="$mime_home/data" XDG_CONFIG_DIRS="$mime_home/config-dirs" XDG_DATA_DIRS=/usr/share \
    gio mime "$1" 2>&1 || true
}
declare -A mime_before
for type in "${mime_types[@]}"; do mime_before[$type]=$(gio_mime "$type"); done

"${sudo_cmd[@]}" apt-get install -y -qq "$(realpath "$deb")" >/dev/null
installed=$(dpkg-query -L kelvora | while read -r f; do [[ -f $f ]] && echo "$f"; done)

/usr/bin/kelvora --version
desktop-file-validate /usr/share/applications/com.norvale.Kelvora.desktop
appstreamcli validate --no-net /usr/share/metainfo/com.norvale.Kelvora.metainfo.xml
for f in /usr/share/dbus-1/services/com.norvale.Kelvora.service \
  /usr/share/icons/hicolor/scalable/apps/com.norvale.Kelvora.svg \
  /usr/share/icons/hicolor/256x256/apps/com.norvale.Kelvora.png; do
  [[ -f $f ]] || { echo "package-check: $f is missing" >&2; exit 1; }
done
grep -qx "Exec=/usr/bin/kelvora" /usr/share/dbus-1/services/com.norvale.Kelvora.service
for type in "${mime_types[@]}"; do
  after=$(gio_mime "$type")
  if [[ $after != "${mime_before[$type]}" || $after == *com.norvale.Kelvora* ]]; then
    printf 'package-check: installing Kelvora changed what opens %s:\n%s\n' "$type" "$after" >&2
    exit 1
  fi
done
if grep -rqs com.norvale.Kelvora /usr/share/applications/mimeinfo.cache; then
  echo "package-check: Kelvora is registered for a MIME type in mimeinfo.cache" >&2
  exit 1
fi
rm -rf "$mime_home"
echo "package-check: gio mime defaults unchanged for ${#mime_types[@]} types; Kelvora opens nothing by default"
# "Add to Kelvora" for the file managers that read actions from installed files.
for f in /usr/share/Thunar/sendto/com.norvale.Kelvora.desktop \
  /usr/share/kio/servicemenus/com.norvale.Kelvora.desktop \
  /usr/share/nemo/actions/com.norvale.Kelvora.nemo_action \
  /usr/share/file-manager/actions/com.norvale.Kelvora.desktop; do
  [[ -f $f ]] || { echo "package-check: $f is missing" >&2; exit 1; }
  grep -q '^Exec=kelvora %F$' "$f" || { echo "package-check: $f does not run kelvora %F" >&2; exit 1; }
done
desktop-file-validate /usr/share/Thunar/sendto/com.norvale.Kelvora.desktop
echo "package-check: the file managers' entries are installed"
# The session bus starts the installed program on demand: a call to its name on a bus of
# its own (nothing running yet) is answered by /usr/bin/kelvora, which the bus started.
activation_home=$(mktemp -d)
(
  export XDG_CONFIG_HOME=$activation_home/config XDG_DATA_HOME=$activation_home/data \
    XDG_CACHE_HOME=$activation_home/cache QT_QPA_PLATFORM=offscreen
  dbus-run-session -- bash -c '
    set -euo pipefail
    dbus-send --session --print-reply --reply-timeout=30000 --dest=com.norvale.Kelvora \
      /com/norvale/Kelvora com.norvale.Kelvora.Reopen >/dev/null
    pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:com.norvale.Kelvora | awk "/uint32/ {print \$2}")
    exe=$(readlink "/proc/$pid/exe")
    kill "$pid"
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
    [[ $exe == /usr/bin/kelvora ]] || { echo "package-check: the bus started $exe" >&2; exit 1; }
    echo "package-check: the session bus started $exe on demand"'
)
rm -rf "$activation_home"
# The modules load from the installed folder, not from the build.
modules=$(ls /usr/lib/*/kelvora/kelvora_formats.so /usr/lib/kelvora/kelvora_formats.so 2>/dev/null || true)
[[ -n $modules ]] || { echo "package-check: the modules are not installed" >&2; exit 1; }

"${sudo_cmd[@]}" apt-get purge -y -qq kelvora >/dev/null
left=0
while read -r f; do
  [[ -n $f && -e $f ]] && { echo "package-check: left behind: $f" >&2; left=1; }
done <<<"$installed"
((left == 0))
echo "package-check: installed, checked and removed cleanly"
