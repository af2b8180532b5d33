#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy 14 with .clang-tidy's checks over the tracked C++ sources (or the files
# given), using the build's compile_commands.json: build/ by default, KELVORA_BUILD_DIR
# to choose another. The build must have been configured (and built once, so that the
# generated moc/ui headers exist). Fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVORA_BUILD_DIR:-$root/build}
cd "$root"
[[ -f $build/compile_commands.json ]] || { echo "tidy: no $build/compile_commands.json; run scripts/build.sh first" >&2; exit 1; }
if (($#)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp')
fi
# Files not in the compilation database (those of a target that is not configured, such as
# the fuzz targets in a build without them) have no flags to check with and are left out.
mapfile -t known < <(python3 - "$build/compile_commands.json" "${files[@]}" <<'PY'
import json, os, sys
entries = {os.path.realpath(e["file"]) for e in json.load(open(sys.argv[1]))}
for f in sys.argv[2:]:
    if os.path.realpath(f) in entries:
        print(f)
PY
)
((${#known[@]})) || { echo "tidy: none of the files is in the compilation database" >&2; exit 1; }
printf '%s\0' "${known[@]}" | xargs -0 -n 8 -P "$(nproc)" clang-tidy-14 -p "$build" --quiet
echo "tidy: ${#known[@]} files pass"
