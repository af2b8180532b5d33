#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Kelvora (installed under /usr) into build-package/ (override
# with KELVORA_PACKAGE_DIR) and prints the path of the .deb. Tests and benchmarks are not
# built for it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KELVORA_PACKAGE_DIR:-$root/build-package}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DKELVORA_TESTS=OFF -DKELVORA_BENCH=OFF "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/kelvora_*.deb
