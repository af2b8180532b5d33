#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Adds items to a running kelvora over D-Bus (AddFiles with files of a private folder,
# AddClipboard with text a small Tk program owns) and kill -9s it at a random moment, for
# ROUNDS rounds; then starts it once more, lets it write what the crashes left unwritten,
# ends it with SIGTERM and checks, with the sqlite3 tool, that every add that was answered
# true is in the store with its file. Runs on a private display and session bus, in a
# temporary home. Usage: scripts/crash-loop.sh [ROUNDS]   (default 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVORA_BUILD_DIR:-$root/build}
rounds=${1:-20}

if [[ -z ${KELVORA_CRASH_LOOP_INNER:-} ]]; then
  eval "$("$root/scripts/display.sh")"
  trap 'kill $KELVORA_XVFB_PID 2>/dev/null || true' EXIT
  # The tests' session bus (a build with the tests has it): it starts no service installed
  # on the machine. Without it, a bus of the same kind from a temporary configuration.
  bus_config=$build/tests/session-bus.conf
  if [[ ! -f $bus_config ]]; then
    bus_config=$(mktemp /tmp/kelvora-crash-loop-bus-XXXXXX.conf)
    services=$(mktemp -d /tmp/kelvora-crash-loop-services-XXXXXX)
    sed "s#@KELVORA_TEST_SERVICE_DIR@#$services#" "$root/tests/support/session-bus.conf.in" >"$bus_config"
    trap 'kill $KELVORA_XVFB_PID 2>/dev/null || true; rm -rf "$bus_config" "$services"' EXIT
  fi
  KELVORA_CRASH_LOOP_INNER=1 dbus-run-session --config-file="$bus_config" -- "$0" "$@"
  exit $?
fi

work=$(mktemp -d /tmp/kelvora-crash-loop-XXXXXX)
export HOME=$work XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$work/in"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
store=$XDG_DATA_HOME/Kelvora/Harbrook.sqlite
reported_files=$work/reported-files
reported_texts=$work/reported-texts
: >"$reported_files"
: >"$reported_texts"

call() {
  dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=com.norvale.Kelvora \
    /com/norvale/Kelvora "com.norvale.Kelvora.$1" "${@:2}" 2>/dev/null
}

wait_for_bus_name() {
  for _ in $(seq 200); do
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:com.norvale.Kelvora 2>/dev/null | grep -q true && return 0
    sleep 0.05
  done
  return 1
}

# Owns the clipboard with $1 until killed; prints "ready" once it does.
clipboard_owner() {
  python3 -c '
import sys, tkinter
root = tkinter.Tk(); root.withdraw()
root.clipboard_clear(); root.clipboard_append(sys.argv[1]); root.update()
print("ready", flush=True)
root.mainloop()' "$1"
}

adder() {
  local round=$1 i=0
  while [[ ! -e $work/stop ]]; do
    i=$((i + 1))
    if ((i % 2)); then
      local file=$work/in/r$round-$i.txt
      echo "file $round $i" >"$file"
      if call AddFiles array:string:"$file" | grep -q true; then echo "$file" >>"$reported_files"; fi
    else
      local text="crash loop text r$round-$i"
      coproc owner { clipboard_owner "$text"; }
      read -r -t 5 _ <&"${owner[0]}" || true
      if call AddClipboard | grep -q true; then echo "$text" >>"$reported_texts"; fi
      kill "$owner_PID" 2>/dev/null || true
      wait "$owner_PID" 2>/dev/null || true
    fi
  done
}

for round in $(seq "$rounds"); do
  rm -f "$work/stop"
  "$build/bin/kelvora" >>"$work/kelvora.log" 2>&1 &
  pid=$!
  wait_for_bus_name || { echo "round $round: kelvora did not start" >&2; exit 1; }
  adder "$round" &
  adder_pid=$!
  sleep "$(python3 -c 'import random; print(round(random.uniform(0.2, 2.5), 2))')"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  touch "$work/stop"
  wait "$adder_pid" 2>/dev/null || true
done

# The launch after the last crash writes what was saved but never written.
"$build/bin/kelvora" >>"$work/kelvora.log" 2>&1 &
pid=$!
wait_for_bus_name
missing_texts() {
  local count=0
  while IFS= read -r text; do
    path=$(sqlite3 "file:$store?mode=ro" "SELECT f.path FROM PasteboardItem i JOIN PasteboardFile f ON f.item = i.id
      WHERE i.title = '$text' LIMIT 1" 2>/dev/null || true)
    [[ -n $path && -f $path ]] || count=$((count + 1))
  done <"$reported_texts"
  echo "$count"
}
for _ in $(seq 200); do
  [[ $(missing_texts) == 0 ]] && break
  sleep 0.1
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?

files_reported=$(wc -l <"$reported_files")
texts_reported=$(wc -l <"$reported_texts")
items_found=0
files_found=0
while IFS= read -r file; do
  n=$(sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM PasteboardFile WHERE path = '$file'")
  ((n > 0)) && items_found=$((items_found + 1)) && [[ -f $file ]] && files_found=$((files_found + 1))
done <"$reported_files"
while IFS= read -r text; do
  path=$(sqlite3 "file:$store?mode=ro" "SELECT f.path FROM PasteboardItem i LEFT JOIN PasteboardFile f ON f.item = i.id
    WHERE i.title = '$text' LIMIT 1")
  n=$(sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM PasteboardItem WHERE title = '$text'")
  ((n > 0)) && items_found=$((items_found + 1))
  [[ -n $path && -f $path ]] && files_found=$((files_found + 1))
done <"$reported_texts"
reported=$((files_reported + texts_reported))
echo "rounds: $rounds; adds reported: $reported ($files_reported files, $texts_reported texts);" \
  "items found: $items_found; files found: $files_found; exit status after SIGTERM: $status"
echo "store items: $(sqlite3 "file:$store?mode=ro" 'SELECT count(*) FROM PasteboardItem'); work folder: $work"
[[ $items_found == "$reported" && $files_found == "$reported" && $status == 0 ]]
