#!/usr/bin/env bash
# Fetches and unpacks one Debian source package into a cache folder and prints
# the unpacked path (the only line on stdout). Libraries that Debian does not
# ship for mingw are built from these sources.
#
#   bash tools/ci/debian-source.sh libpng1.6/bookworm build/debian-sources
#
# The suite defaults to this machine's release. Sources come from the Debian
# mirror this machine already uses, through a private apt setup inside the
# cache folder; the system's apt configuration and lists are left alone.
# A package version is unpacked once: a later call with the same version only
# prints the path. A result left half-unpacked by an interrupted call is never
# printed (folders appear under their final name only when complete).
set -u -o pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 PACKAGE[/SUITE] CACHE_DIR" >&2
  exit 2
fi
package=${1%%/*}
suite=${1#*/}
if [ "$suite" = "$1" ]; then
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fi
if [ -z "$package" ] || [ -z "$suite" ]; then
  echo "debian-source: no package or suite in '$1'" >&2
  exit 2
fi
mkdir -p "$2" || exit 1
cache=$(cd "$2" && pwd) || exit 1

fail() {
  echo "debian-source: $package/$suite: $*" >&2
  exit 1
}

# Several builds may ask for sources at once: one at a time per cache.
exec 9>"$cache/.lock"
flock 9 || fail "cannot lock $cache"

apt_dir="$cache/apt-$suite"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d" || exit 1
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir";
Dir::Cache::Archives "$apt_dir/archives";
Dir::Cache::pkgcache "";
Dir::Cache::srcpkgcache "";
EOF
# Files written by root are not readable by apt's download user.
[ "$(id -u)" -eq 0 ] && echo 'APT::Sandbox::User "root";' >>"$apt_dir/apt.conf"
export APT_CONFIG="$apt_dir/apt.conf"

sources=$(bash "$(dirname "${BASH_SOURCE[0]}")/debian-mirror.sh" "$suite" | sed 's/^/deb-src /')
[ -n "$sources" ] || fail "no mirror to fetch it from"
if [ "$(cat "$apt_dir/sources.list" 2>/dev/null)" != "$sources" ]; then
  printf '%s\n' "$sources" >"$apt_dir/sources.list"
  rm -f "$apt_dir"/lists/*_Sources* 2>/dev/null
fi

update_lists() {
  echo "debian-source: reading the source index of $suite" >&2
  apt-get -q update >&2 || fail "apt-get update failed"
}

# The version's name, from the cached index if there is one.
print_dsc() {
  apt-get source -qq --print-uris "$package/$suite" 2>/dev/null | awk '$2 ~ /\.dsc$/ {print $2; exit}'
}
ls "$apt_dir"/lists/*_Sources* >/dev/null 2>&1 || update_lists
dsc=$(print_dsc)
if [ -z "$dsc" ]; then
  update_lists
  dsc=$(print_dsc)
fi
[ -n "$dsc" ] || fail "no such source package"
key=${dsc%.dsc}
target="$cache/$key"

if [ -f "$target/.complete" ]; then
  echo "$target"
  exit 0
fi

# Leftovers of an interrupted call.
rm -rf "$target" "$cache"/.unpack.* || exit 1
work=$(mktemp -d "$cache/.unpack.XXXXXX") || exit 1
fetch() { (cd "$work" && apt-get -q source "$package/$suite" >&2); }
if ! fetch; then
  # A stale index names files the mirror no longer has.
  rm -rf "$work" && mkdir -p "$work" || exit 1
  update_lists
  fetch || { rm -rf "$work"; fail "download or unpack failed"; }
fi
unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -n "$unpacked" ] || { rm -rf "$work"; fail "nothing was unpacked"; }
touch "$unpacked/.complete" && mv "$unpacked" "$target" || { rm -rf "$work"; fail "cannot store the sources"; }
rm -rf "$work"
echo "$target"
