#!/usr/bin/env bash
# Installs everything the builds and tests need from Debian's registry. Does
# nothing (and needs no network) when all of it is already installed.
set -u -o pipefail

PACKAGES=(
  cmake g++ pkg-config clang libclang-rt-14-dev
  libgtest-dev googletest libbenchmark-dev
  libsndfile1-dev libpng-dev zlib1g-dev dragonfly-reverb-vst
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev dpkg-dev
  wine wine32:i386 wine64 xvfb xauth xdotool
  libx11-dev x11-utils
  util-linux  # setpriv: tests of read-only folders run as an unprivileged user
  libcairo2-dev libfontconfig-dev fonts-liberation fonts-urw-base35
  qemu-system-x86 debootstrap  # the emulated guest that runs the win32 tests
  lv2-dev lilv-utils liblilv-dev sordi  # the LV2 bundle, its validation and lv2apply
  jalv jackd2 sox  # the LV2 panel in a host, on JACK's dummy driver; render comparisons
  ardour  # a real LV2 host: ardour7-lua builds a session, ardour7-export renders it
  ccache
  lintian unzip  # the release check: the Debian package's lint, unpacking the zip archives
)
# Installed without their recommendations: Ardour's would bring its video
# timeline (a video server and player) that no test uses.
WITHOUT_RECOMMENDS=(ardour)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "== packages: all present"
  exit 0
fi
echo "== packages: installing ${missing[*]}"
dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386 || exit 1
# Recommends stay on: Wine's fonts come that way.
as_root apt-get update -q || exit 1
plain=() bare=()
for package in "${missing[@]}"; do
  if [[ " ${WITHOUT_RECOMMENDS[*]} " == *" $package "* ]]; then bare+=("$package"); else plain+=("$package"); fi
done
if [ ${#plain[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q "${plain[@]}" || exit 1
fi
if [ ${#bare[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${bare[@]}"
fi
