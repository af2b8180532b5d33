#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Shows Kelvora's tray icon in a real XEmbed tray (Debian's trayer) on a private Xvfb and
# saves a screenshot of the screen's top right corner: tray-shot.png in the given folder
# (default: the current one). Builds nothing: run after scripts/build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVORA_BUILD_DIR:-$root/build}
out=${1:-.}
command -v trayer >/dev/null || { echo "tray-shot: trayer is missing (scripts/install-deps.sh)" >&2; exit 1; }
home=$(mktemp -d)
trap 'kill $(jobs -p) ${DBUS_SESSION_BUS_PID:-} ${KELVORA_XVFB_PID:-} 2>/dev/null || true; rm -rf "$home"' EXIT
eval "$(bash "$root/scripts/display.sh")"
eval "$(dbus-launch --sh-syntax)"
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
# The tray runs first, as on a desktop: Kelvora looks for it at start.
trayer --edge top --align right --widthtype request --height 28 >/dev/null 2>&1 &
sleep 1
"$build/bin/kelvora" >/dev/null 2>&1 &
for _ in $(seq 50); do
  xwininfo -root -tree 2>/dev/null | grep -qi kelvora && break
  sleep 0.2
done
sleep 2
import -window root -crop 400x60+1040+0 "$out/tray-shot.png"
echo "tray-shot: $out/tray-shot.png"
