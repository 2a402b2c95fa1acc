#!/usr/bin/env bash
# Prints "URI SUITE COMPONENT" for each component of a Debian suite that this
# machine's apt is set up to fetch, as apt itself resolved its sources (so
# .list and .sources files are both covered). Defaults to the machine's release.
#
#   bash tools/ci/debian-mirror.sh bookworm
set -u -o pipefail
suite=${1:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
env -u APT_CONFIG apt-cache policy 2>/dev/null |
  awk -v suite="$suite" '$2 ~ /^[a-z]+:\/\// && $3 ~ "^" suite "/" { split($3, part, "/"); print $2 " " suite " " part[2] }' |
  sort -u | grep . || { echo "debian-mirror: this machine has no configured mirror for suite '$suite'" >&2; exit 1; }
