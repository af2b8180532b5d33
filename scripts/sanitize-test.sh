#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer and runs the
# headless tests in it: any memory error, leak or undefined behaviour fails the run.
# Arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVORA_ASAN_BUILD_DIR:-$root/build-asan}
"$root/scripts/install-deps.sh"
# The benchmarks are not run here, so they are not built either.
KELVORA_BUILD_DIR=$build "$root/scripts/build.sh" -DKELVORA_SANITIZE=ON -DKELVORA_TESTS=ON \
  -DKELVORA_BENCH=OFF -DKELVORA_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
# The tests' own session bus, as in scripts/test.sh.
dbus-run-session --config-file="$build/tests/session-bus.conf" -- ctest -L unit --output-on-failure --parallel "$(nproc)" "$@"
