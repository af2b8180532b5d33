#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Rewrites every tracked C++ source in place to follow .clang-format (the same files and
# the same clang-format that scripts/format-check.sh checks with).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format-14}
git ls-files -z '*.cpp' '*.h' | xargs -0 -r "$clang_format" -i
