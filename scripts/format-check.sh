#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming each place, when a tracked C++ source differs from what .clang-format
# asks for. The file list comes from git, so new files are checked without a list to keep
# and files that are not part of the project (build trees) never are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format-14}
mapfile -d '' files < <(git ls-files -z '*.cpp' '*.h')
((${#files[@]})) || { echo "format-check: no sources found (not a git checkout?)" >&2; exit 1; }
if ! "$clang_format" --dry-run -Werror "${files[@]}"; then
  echo "format-check: run scripts/format.sh to apply the format" >&2
  exit 1
fi
echo "format-check: ${#files[@]} files follow .clang-format"
