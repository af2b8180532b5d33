#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a target links a target of a higher layer. Reads the link lines CMake recorded
# at configure time (tests/CMakeLists.txt writes them to <build>/tests/layer-links.txt):
# one line per target, "target dependency...".
#
# The layers, bottom to top; a target may link its own layer and those below it.
layers=(
  "kelvora_platform kelvora_platform_x11 kelvora_platform_fakes kelvora_gio kelvora_settings kelvora_resources kelvora_icon_renderer"
  "kelvora_store kelvora_formats"
  "kelvora_intake kelvora_network kelvora_exceptions"
  "kelvora_pictures kelvora_pdf"
  "kelvora_toolkit"
  "kelvora_shelf"
  "kelvora_preferences"
  "kelvora_app kelvora"
)
set -euo pipefail

links=${1:?usage: check-layers.sh <layer-links.txt>}
[[ -r $links ]] || { echo "check-layers: cannot read $links" >&2; exit 2; }

declare -A rank
for i in "${!layers[@]}"; do
  for target in ${layers[$i]}; do
    rank[$target]=$i
  done
done

status=0
checked=0
while read -r target deps; do
  [[ -n $target ]] || continue
  if [[ -z ${rank[$target]+set} ]]; then
    echo "check-layers: $target is in no layer; add it to scripts/check-layers.sh" >&2
    status=1
    continue
  fi
  checked=$((checked + 1))
  for dep in $deps; do
    # Qt, system libraries and the shared compile flags are outside the layers.
    [[ -n ${rank[$dep]+set} ]] || continue
    if ((rank[$dep] > rank[$target])); then
      echo "check-layers: $target (layer $((rank[$target] + 1))) links $dep (layer $((rank[$dep] + 1)))" >&2
      status=1
    fi
  done
done <"$links"

# An empty record would pass every time; it means the recording broke.
if ((checked == 0)); then
  echo "check-layers: no targets in $links" >&2
  exit 2
fi
((status == 0)) && echo "check-layers: $checked targets, no link reaches upward"
exit "$status"
