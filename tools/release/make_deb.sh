#!/usr/bin/env bash
# Makes the Debian package quorl_VERSION_amd64.deb in OUT_DIR: Quorl.so in
# /usr/lib/lxvst (where Debian's Linux VST 2 packages put their modules), the
# LV2 bundle in /usr/lib/lv2 and quorl-host in /usr/bin, with the dependencies
# dpkg-shlibdeps reads from the binaries. Dates inside are SOURCE_DATE_EPOCH;
# nothing else varies.
#
#   bash tools/release/make_deb.sh VERSION Quorl.so quorl-host Quorl.lv2 OUT_DIR
set -eu -o pipefail
[ $# -eq 5 ] || { echo "usage: $0 VERSION Quorl.so quorl-host Quorl.lv2 OUT_DIR" >&2; exit 2; }
version=$1 module=$2 host=$3 bundle=$4 out=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
: "${SOURCE_DATE_EPOCH:?SOURCE_DATE_EPOCH must be set}"
umask 022
MAINTAINER="Ferrowind Audio <packages@ferrowind-audio.example>"

work=$(mktemp -d "$out/.deb.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
doc=$root/usr/share/doc/quorl
lv2=$root/usr/lib/lv2/Quorl.lv2
mkdir -p "$root/DEBIAN" "$root/usr/lib/lxvst" "$lv2" "$root/usr/bin" "$doc" "$root/usr/share/man/man1"
# Stripped as dh_strip strips.
strip --strip-unneeded --remove-section=.comment --remove-section=.note -o "$root/usr/lib/lxvst/Quorl.so" "$module"
strip --strip-unneeded --remove-section=.comment --remove-section=.note -o "$root/usr/bin/quorl-host" "$host"
for binary in Quorl.so Quorl_ui.so; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note -o "$lv2/$binary" "$bundle/$binary"
done
install -m 0644 "$bundle/manifest.ttl" "$bundle/Quorl.ttl" "$lv2/"
chmod 0644 "$root/usr/lib/lxvst/Quorl.so" "$lv2/Quorl.so" "$lv2/Quorl_ui.so"
chmod 0755 "$root/usr/bin/quorl-host"

year=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)
{
  cat <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Quorl
Upstream-Contact: $MAINTAINER

Files: *
Copyright: $year Ferrowind Audio
License: Expat
EOF
  sed -n '5,$p' "$here/../../LICENSE" | sed -e 's/^$/./' -e 's/^/ /'
  cat <<EOF
Comment: The files use shared libraries of the system only (cairo, fontconfig,
 FreeType, libpng, zlib, libX11, libsndfile, the C and C++ runtimes); their
 licences are in their own packages' copyright files.
EOF
} >"$doc/copyright"

changed=$(date -u -R -d "@$SOURCE_DATE_EPOCH")
cat <<EOF | gzip -9n >"$doc/changelog.gz"
quorl ($version) unstable; urgency=medium

  * Release $version of Quorl, a spring-reverb VST 2 effect.

 -- $MAINTAINER  $changed
EOF

sed -e "s|@VERSION@|$version|g" "$here/quorl-host.1" | gzip -9n >"$root/usr/share/man/man1/quorl-host.1.gz"

# dpkg-shlibdeps reads the package's name from debian/control in its folder.
mkdir -p "$work/src/debian"
printf 'Source: quorl\nMaintainer: %s\n\nPackage: quorl\nArchitecture: amd64\n' "$MAINTAINER" >"$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O --warnings=0 -e"$root/usr/lib/lxvst/Quorl.so" -e"$lv2/Quorl.so" -e"$lv2/Quorl_ui.so" \
            -e"$root/usr/bin/quorl-host" |
          sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "make_deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
size=$(du -k -s --apparent-size --exclude=DEBIAN "$root" | cut -f1)

cat >"$root/DEBIAN/control" <<EOF
Package: quorl
Version: $version
Architecture: amd64
Maintainer: $MAINTAINER
Installed-Size: $size
Depends: $depends
Section: sound
Priority: optional
Description: spring-reverb effect plug-in (Linux VST 2 and LV2)
 Quorl by Ferrowind Audio is the sound of a spring tank: the "boing" and
 metallic splash of a guitar amplifier's or an old studio's spring reverb,
 with a kick button that knocks the springs. It is a mono VST 2 effect with
 ten controls, MIDI control with learn, and its own editor panel.
 .
 This package installs the plug-in into /usr/lib/lxvst, where hosts such as
 Ardour, REAPER and Carla look for Linux VST 2 plug-ins, the same plug-in as
 an LV2 bundle into /usr/lib/lv2, and quorl-host, a command-line host that
 checks, renders with and shows any VST 2 module.
EOF
(cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -type d -exec chmod 0755 {} +
find "$root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
dpkg-deb --root-owner-group --threads-max=1 -Zxz --build "$root" "$out/quorl_${version}_amd64.deb" >/dev/null
