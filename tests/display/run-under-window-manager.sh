#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Usage: run-under-window-manager.sh WM PROGRAM [ARGUMENT...]
# Runs a display test program on a private Xvfb of its own, managed by the window manager
# WM (openbox, kwin_x11 or xfwm4), so that the shelf's window-manager tests run under each
# of them and not only under the display group's openbox. A window manager that is not
# installed or does not start makes the run a skipped test (status 77, which CTest counts as
# skipped) with the reason printed.
set -uo pipefail
wm=$1
shift

skip() {
  echo "SKIPPED: $*"
  exit 77
}

n=${KELVORA_WM_DISPLAY_NUMBER:-140}
while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
work=$(mktemp -d /tmp/kelvora-wm-XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
Xvfb ":$n" -screen 0 1440x900x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=:$n
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || skip "Xvfb did not start on :$n: $(tail -3 "$work/xvfb.log")"

# The window manager's own settings and caches go to the run's folder, never the user's.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
export XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

case $wm in
openbox)
  command -v openbox >/dev/null || skip "openbox is not installed"
  manager=(openbox --sm-disable)
  ;;
kwin_x11)
  program=$(command -v kwin_x11) || skip "kwin_x11 is not installed"
  # Debian gives kwin_x11 a file capability (CAP_SYS_NICE) that a container may refuse to
  # grant at exec; a plain copy carries none and runs everywhere.
  cp "$program" "$work/kwin_x11"
  # No compositing (Xvfb has no GPU) and no session manager to register with.
  export KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb
  unset SESSION_MANAGER
  manager=("$work/kwin_x11" --replace)
  ;;
xfwm4)
  command -v xfwm4 >/dev/null || skip "xfwm4 is not installed"
  manager=(xfwm4 --replace --compositor=off --sm-client-disable)
  ;;
*)
  echo "run-under-window-manager.sh: unknown window manager $wm" >&2
  exit 2
  ;;
esac

"${manager[@]}" >"$work/wm.log" 2>&1 &
wm_pid=$!
pids+=("$wm_pid")
# Up when it names itself on the root window (EWMH _NET_SUPPORTING_WM_CHECK) and lists
# what it supports.
started=0
for _ in $(seq 300); do
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    skip "$wm ended at start: $(tail -5 "$work/wm.log" | tr '\n' ' ')"
  fi
  if xprop -root _NET_SUPPORTING_WM_CHECK _NET_SUPPORTED 2>/dev/null | grep -q '_NET_SUPPORTED(ATOM)'; then
    started=1
    break
  fi
  sleep 0.1
done
((started)) || skip "$wm did not take the screen within 30 s: $(tail -5 "$work/wm.log" | tr '\n' ' ')"
# KWin and xfwm4 finish setting up after announcing themselves.
sleep 1
echo "run-under-window-manager.sh: $wm on :$n"
unset QT_QPA_PLATFORM KWIN_COMPOSE
"$@"
status=$?
if ((status != 0)); then
  echo "---- $wm's log ----"
  tail -20 "$work/wm.log"
fi
exit "$status"
