#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Adds items to a running kelvora over D-Bus and kill -9s it, for ROUNDS rounds of three
# kinds in turn: a mix of small adds (AddFiles with files of a private folder, AddClipboard
# with text a small Tk program owns) cut at a random moment; a drop of 1,000 files (a
# uri-list on the clipboard, one item per file) cut right after it was answered; and, every
# fifth round, a text of 100 MiB cut the same way (KELVORA_CRASH_LOOP_BIG_TEXT=0 leaves it
# out). Then it starts kelvora once more, lets it write and record what the crashes left
# undone, ends it with SIGTERM and checks, with the sqlite3 tool, that every add that was
# answered true is in the store with its file, and every dropped file with its file record.
# Runs on a private display and session bus, in a temporary home.
# Usage: scripts/crash-loop.sh [ROUNDS]   (default 20)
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
reported_drops=$work/reported-drops
reported_big=$work/reported-big
: >"$reported_files"
: >"$reported_texts"
: >"$reported_drops"
: >"$reported_big"
drop_size=1000
big_text=${KELVORA_CRASH_LOOP_BIG_TEXT:-1}

call() {
  dbus-send --session --print-reply=literal --reply-timeout="${reply_timeout:-5000}" \
    --dest=com.norvale.Kelvora /com/norvale/Kelvora "com.norvale.Kelvora.$1" "${@:2}" 2>/dev/null
}

wait_for_bus_name() {
  for _ in $(seq 200); do
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner string:com.norvale.Kelvora 2>/dev/null | grep -q true && return 0
    sleep 0.05
  done
  return 1
}

# Owns the clipboard with $1 until killed (as the target $2, plain text by default; with
# $3 set, $1 names a file whose contents are offered); prints "ready" once it does.
clipboard_owner() {
  python3 -c '
import sys, tkinter
data = open(sys.argv[1]).read() if sys.argv[3] else sys.argv[1]
root = tkinter.Tk(); root.withdraw()
root.clipboard_clear()
if sys.argv[2]:
    root.clipboard_append(data, type=sys.argv[2])
else:
    root.clipboard_append(data)
root.update()
print("ready", flush=True)
root.mainloop()' "$1" "${2:-}" "${3:-}"
}

# Offers what clipboard_owner offers with $@ and asks kelvora to add it; true when the
# add was answered true.
add_clipboard() {
  coproc owner { clipboard_owner "$@"; }
  read -r -t 30 _ <&"${owner[0]}" || true
  local added=1
  reply_timeout=60000 call AddClipboard | grep -q true && added=0
  kill "$owner_PID" 2>/dev/null || true
  wait "$owner_PID" 2>/dev/null || true
  return $added
}

# A drop of $drop_size files of a folder of their own, one item per file.
drop_round() {
  local round=$1 folder=$work/in/drop-r$1
  mkdir -p "$folder"
  python3 - "$folder" "$drop_size" <<'PY'
import sys, urllib.parse
folder, count = sys.argv[1], int(sys.argv[2])
with open(folder + "/.uri-list", "w") as uris:
    for i in range(count):
        path = "%s/d%d.txt" % (folder, i)
        with open(path, "w") as f:
            f.write("dropped %d\n" % i)
        uris.write("file://" + urllib.parse.quote(path) + "\r\n")
PY
  if add_clipboard "$folder/.uri-list" text/uri-list file; then echo "$folder" >>"$reported_drops"; fi
}

# A text of 100 MiB whose first line names the round.
big_text_round() {
  local round=$1 file=$work/in/big-r$1.txt
  { echo "crash loop big text r$round"; head -c $((100 * 1024 * 1024)) /dev/zero | tr '\0' 'k'; } >"$file"
  if add_clipboard "$file" "" file; then echo "crash loop big text r$round" >>"$reported_big"; fi
  rm -f "$file"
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
  if ((round % 5 == 0)) && [[ $big_text != 0 ]]; then
    big_text_round "$round"
    sleep "$(python3 -c 'import random; print(round(random.uniform(0, 0.5), 2))')"
  elif ((round % 3 == 2)); then
    drop_round "$round"
    sleep "$(python3 -c 'import random; print(round(random.uniform(0, 0.5), 2))')"
  else
    adder "$round" &
    adder_pid=$!
    sleep "$(python3 -c 'import random; print(round(random.uniform(0.2, 2.5), 2))')"
  fi
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
  touch "$work/stop"
  [[ -n ${adder_pid:-} ]] && { wait "$adder_pid" 2>/dev/null || true; }
  adder_pid=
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
# Dropped files without a file record, over all reported drops.
unrecorded_drops() {
  local count=0
  while IFS= read -r folder; do
    n=$(sqlite3 "file:$store?mode=ro" "SELECT count(DISTINCT path) FROM PasteboardFile
      WHERE path LIKE '$folder/d%.txt'" 2>/dev/null || echo 0)
    count=$((count + drop_size - n))
  done <"$reported_drops"
  echo "$count"
}
for _ in $(seq 600); do
  [[ $(missing_texts) == 0 && $(unrecorded_drops) == 0 ]] && break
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
# Records of the single files: each reported file has one.
records_found=0
while IFS= read -r file; do
  n=$(sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM PasteboardFile WHERE path = '$file'")
  ((n > 0)) && records_found=$((records_found + 1))
done <"$reported_files"
# A drop: one item per file, each file with its record.
drops_reported=$(wc -l <"$reported_drops")
drop_items_found=0
drop_records_found=0
while IFS= read -r folder; do
  n=$(sqlite3 "file:$store?mode=ro" "SELECT count(*) FROM PasteboardItem i JOIN PasteboardType t
    ON t.id = i.mainType WHERE CAST(t.data AS TEXT) LIKE '%$folder/d%.txt%'")
  drop_items_found=$((drop_items_found + n))
  n=$(sqlite3 "file:$store?mode=ro" "SELECT count(DISTINCT path) FROM PasteboardFile WHERE path LIKE '$folder/d%.txt'")
  drop_records_found=$((drop_records_found + n))
done <"$reported_drops"
# A big text: its item, and its written file of the full size.
big_reported=$(wc -l <"$reported_big")
big_found=0
while IFS= read -r text; do
  path=$(sqlite3 "file:$store?mode=ro" "SELECT f.path FROM PasteboardItem i JOIN PasteboardFile f ON f.item = i.id
    WHERE i.title LIKE '$text%' LIMIT 1")
  [[ -n $path && -f $path ]] && (($(stat -c %s "$path") > 100 * 1024 * 1024)) && big_found=$((big_found + 1))
done <"$reported_big"
reported=$((files_reported + texts_reported + big_reported))
dropped=$((drops_reported * drop_size))
echo "rounds: $rounds; adds reported: $reported ($files_reported files, $texts_reported texts," \
  "$big_reported texts of 100 MiB); items found: $items_found; files found: $files_found;" \
  "file records found: $records_found of $files_reported; big texts found whole: $big_found"
echo "drops reported: $drops_reported of $drop_size files each; items found: $drop_items_found of $dropped;" \
  "file records found: $drop_records_found of $dropped; exit status after SIGTERM: $status"
echo "store items: $(sqlite3 "file:$store?mode=ro" 'SELECT count(*) FROM PasteboardItem');" \
  "file records: $(sqlite3 "file:$store?mode=ro" 'SELECT count(*) FROM PasteboardFile'); work folder: $work"
[[ $items_found == "$((files_reported + texts_reported))" && $files_found == "$((files_reported + texts_reported))" &&
  $records_found == "$files_reported" && $big_found == "$big_reported" && $drop_items_found == "$dropped" &&
  $drop_records_found == "$dropped" && $status == 0 ]]
