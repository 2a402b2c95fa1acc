#!/usr/bin/env bash
# Fails when a file includes a header of a higher layer. The layers, lowest
# first: platform, params, engine, host interface (the base classes in host/),
# toolkit (gui/), plug-in (CPlugin, its entry point and its panel in editor/),
# and the LV2 wrapper on top. tools/, tests/ and bench/ may include anything.
#
#   bash tools/ci/check-layers.sh     prints each offending include; exit 1 if any
set -u -o pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.." || exit 1

# layer_of PATH: the layer number of a source or header path, or nothing for
# files outside the layers.
layer_of() {
  case "$1" in
    platform/*) echo 0 ;;
    params/*) echo 1 ;;
    engine/*) echo 2 ;;
    host/CPlugin.* | host/PluginEntry.* | host/PluginProgram.*) echo 5 ;;
    host/*) echo 3 ;;
    gui/*) echo 4 ;;
    editor/*) echo 5 ;;
    lv2/*) echo 6 ;;
  esac
}

NAMES=(platform params engine "host interface" toolkit plug-in lv2)
status=0
checked=0
while IFS= read -r file; do
  own=$(layer_of "$file")
  [ -n "$own" ] || continue
  checked=$((checked + 1))
  while IFS= read -r line; do
    number=${line%%:*}
    header=$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${line#*:}")
    theirs=$(layer_of "$header")
    if [ -n "$theirs" ] && [ "$theirs" -gt "$own" ]; then
      echo "$file:$number: includes $header (${NAMES[$theirs]}) from the ${NAMES[$own]} layer"
      status=1
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file")
done < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.c' '*.inc')

if [ "$status" -eq 0 ]; then
  echo "== layers: $checked files, no include of a higher layer"
fi
exit "$status"
