#!/usr/bin/env bash
# CI's release step: makes the release files twice and checks them from the
# outside, as a user would.
#   1. tools/release.sh --no-tests here (the presets' builds are reused).
#   2. The same commit cloned into another folder (build/release-twin, kept
#      between checks) and released again, built there: every file must have
#      the same checksum, and no file may hold a folder name of either
#      checkout. QUORL_RELEASE_TWIN_FRESH=1 makes a new clone and compiles
#      everything again (no ccache).
#   3. Each archive unpacked into an empty folder and what it holds run there:
#      quorl-host --version, validate, a demo render and the panel's screenshot
#      with the archive's own module, Linux natively, win64 under Wine, win32
#      in the emulated guest (tools/ci/win32-guest.sh --unpacked) where 32-bit
#      programs cannot run here; the .deb unpacked with dpkg-deb -x, checked
#      with lintian and its quorl-host run on its module.
# Needs a display (tools/ci/test-all.sh runs it inside Xvfb) and a clean
# checkout. Prints one "== time:" line per step.
#
#   bash tools/ci/release-check.sh
set -u -o pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$ROOT" || exit 1
CHECK=$ROOT/build/release-check
TWIN=$ROOT/build/release-twin
FAILED=0
STEP_START=$SECONDS

step_done() {
  echo "== time: release $1: $((SECONDS - STEP_START)) s"
  STEP_START=$SECONDS
}
problem() {
  echo "release check: FAILED: $*"
  FAILED=1
}

# run LABEL LOG COMMAND...: runs a command of the check, its output in LOG.
run() {
  local label=$1 log=$2
  shift 2
  if "$@" </dev/null >"$log" 2>&1; then
    echo "   ok   $label"
  else
    problem "$label (exit status $?; log: $log)"
    tail -n 15 "$log"
  fi
}

version=$(sed -n 's/^set(QUORL_VERSION \([^) ]*\))$/\1/p' cmake/QuorlVersion.cmake)

echo "== release check: first run (reusing the presets' builds)"
bash tools/release.sh --no-tests || { echo "release check: FAILED: tools/release.sh"; exit 1; }
step_done "first run"

echo "== release check: second run, in $TWIN"
# A clone kept from an earlier check is moved to this commit and keeps its
# build folders; QUORL_RELEASE_TWIN_FRESH=1 starts from nothing.
[ "${QUORL_RELEASE_TWIN_FRESH:-0}" = 1 ] && rm -rf "$TWIN"
if [ ! -d "$TWIN/.git" ]; then
  rm -rf "$TWIN" && git clone -q --no-checkout "$ROOT" "$TWIN"
fi
git -C "$TWIN" fetch -q "$ROOT" HEAD && git -C "$TWIN" checkout -q --detach "$(git rev-parse HEAD)" ||
  { echo "release check: FAILED: cloning into $TWIN"; exit 1; }
# With ccache set up as tools/ci/test-all.sh sets it, the second run takes the
# first run's objects from the cache: it then checks configuring, linking,
# stripping and packing in another folder, and the search for folder names
# below checks what the compiler wrote. QUORL_RELEASE_TWIN_FRESH=1 compiles
# everything again.
twin_env=()
[ "${QUORL_RELEASE_TWIN_FRESH:-0}" = 1 ] && twin_env=(CCACHE_DISABLE=1)
if (cd "$TWIN" && env "${twin_env[@]}" bash tools/release.sh --no-tests >"$ROOT/build/release-twin.log" 2>&1); then
  if cmp -s dist/SHA256SUMS "$TWIN/dist/SHA256SUMS"; then
    echo "   ok   both runs gave the same files:"
    sed 's/^/          /' dist/SHA256SUMS
  else
    problem "the two runs differ:"
    diff dist/SHA256SUMS "$TWIN/dist/SHA256SUMS"
  fi
else
  tail -n 30 "$ROOT/build/release-twin.log"
  problem "the second run failed (log: build/release-twin.log)"
fi
step_done "second run"

rm -rf "$CHECK" && mkdir -p "$CHECK" || exit 1
# Neither checkout's folder may appear inside any shipped file.
mkdir -p "$CHECK/all"
for archive in dist/Quorl-"$version"-*.zip; do unzip -q -o "$archive" -d "$CHECK/all"; done
tar -xzf "dist/Quorl-$version-linux-x86_64.tar.gz" -C "$CHECK/all"
dpkg-deb -x "dist/quorl_${version}_amd64.deb" "$CHECK/all/deb"
patterns=(-e "$ROOT" -e "$TWIN")
# A short host name would match by chance.
[ "$(hostname | wc -c)" -le 8 ] || patterns+=(-e "$(hostname)")
leaks=$(grep -rlaF "${patterns[@]}" "$CHECK/all" || true)
[ -z "$leaks" ] && echo "   ok   no build folder or host name inside the files" ||
  problem "folder or host names inside: $leaks"
rm -rf "$CHECK/all"

echo "== release check: Linux archive"
dir=$CHECK/linux
mkdir -p "$dir" && tar -xzf "dist/Quorl-$version-linux-x86_64.tar.gz" -C "$dir"
dir=$dir/Quorl-$version-linux-x86_64
run "linux: quorl-host --version" "$CHECK/linux-version.log" "$dir/quorl-host" --version
grep -q "^quorl-host $version " "$CHECK/linux-version.log" || problem "linux: --version says $(cat "$CHECK/linux-version.log")"
run "linux: validate" "$CHECK/linux-validate.log" "$dir/quorl-host" validate "$dir/Quorl.so" --cycles 20
run "linux: demo render" "$CHECK/linux-render.log" "$dir/quorl-host" render "$dir/Quorl.so" --demo "$CHECK/linux-demo.wav" --tail 1
run "linux: panel screenshot" "$CHECK/linux-edit.log" "$dir/quorl-host" edit "$dir/Quorl.so" --screenshot "$CHECK/linux-panel.png"
# The LV2 bundle as a host finds it there, and its sound.
LV2_URI=http://ferrowind.example/lv2/quorl
run "linux: lv2info on the bundle" "$CHECK/linux-lv2info.log" env LV2_PATH="$dir" lv2info "$LV2_URI"
# The plug-in has one input: the demo's left channel.
sox "$CHECK/linux-demo.wav" "$CHECK/linux-demo-left.wav" remix 1 2>/dev/null
run "linux: lv2apply through the bundle" "$CHECK/linux-lv2apply.log" \
  env LV2_PATH="$dir" lv2apply -i "$CHECK/linux-demo-left.wav" -o "$CHECK/linux-lv2.wav" "$LV2_URI"
step_done "linux archive"

echo "== release check: Debian package"
deb=dist/quorl_${version}_amd64.deb
dir=$CHECK/deb
run "deb: dpkg-deb -x" "$CHECK/deb-extract.log" dpkg-deb -x "$deb" "$dir"
run "deb: lintian (no errors)" "$CHECK/deb-lintian.log" lintian --fail-on error "$deb"
grep -E "^[EW]:" "$CHECK/deb-lintian.log" | sed 's/^/          /'
dpkg-deb -f "$deb" Depends | sed 's/^/          Depends: /'
run "deb: validate" "$CHECK/deb-validate.log" "$dir/usr/bin/quorl-host" validate "$dir/usr/lib/lxvst/Quorl.so" --cycles 20
run "deb: lv2info on its bundle" "$CHECK/deb-lv2info.log" env LV2_PATH="$dir/usr/lib/lv2" lv2info "$LV2_URI"
step_done "debian package"

echo "== release check: win64 archive under Wine"
dir=$CHECK/win64
mkdir -p "$dir" && unzip -q "dist/Quorl-$version-windows-x64.zip" -d "$dir"
dir=$dir/Quorl-$version-windows-x64
export WINEPREFIX=$ROOT/build/win64/wineprefix WINEARCH=win64 WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="
# Debian's wine script picks the 32-bit loader even where it cannot run.
wine64=wine
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1 && [ -x /usr/lib/wine/wine64 ]; then
  wine64=/usr/lib/wine/wine64
  export WINELOADER=$wine64
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine64" wineboot -i </dev/null >/dev/null 2>&1 && wineserver -w
fi
wineserver -p </dev/null >/dev/null 2>&1
"$wine64" cmd /c exit </dev/null >/dev/null 2>&1
winpath() { echo "Z:${1//\//\\}"; }
run "win64: quorl-host --version" "$CHECK/win64-version.log" "$wine64" "$dir/quorl-host.exe" --version
grep -q "^quorl-host $version " "$CHECK/win64-version.log" || problem "win64: --version says $(cat "$CHECK/win64-version.log")"
run "win64: validate" "$CHECK/win64-validate.log" "$wine64" "$dir/quorl-host.exe" validate "$(winpath "$dir/Quorl.dll")" --cycles 20
run "win64: demo render" "$CHECK/win64-render.log" "$wine64" "$dir/quorl-host.exe" render "$(winpath "$dir/Quorl.dll")" --demo "$(winpath "$CHECK/win64-demo.wav")" --tail 1
run "win64: panel screenshot" "$CHECK/win64-edit.log" "$wine64" "$dir/quorl-host.exe" edit "$(winpath "$dir/Quorl.dll")" --screenshot "$(winpath "$CHECK/win64-panel.png")" --after 2000
wineserver -k </dev/null >/dev/null 2>&1
step_done "win64 archive"

echo "== release check: win32 archive"
dir=$CHECK/win32
mkdir -p "$dir" && unzip -q "dist/Quorl-$version-windows-x86.zip" -d "$dir"
dir=$dir/Quorl-$version-windows-x86
if /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  export WINEPREFIX=$ROOT/build/win32/wineprefix WINEARCH=win32
  run "win32: validate" "$CHECK/win32-validate.log" wine "$dir/quorl-host.exe" validate "$(winpath "$dir/Quorl.dll")" --cycles 20
  run "win32: demo render" "$CHECK/win32-render.log" wine "$dir/quorl-host.exe" render "$(winpath "$dir/Quorl.dll")" --demo "$(winpath "$dir/check-demo.wav")" --tail 1
  run "win32: panel screenshot" "$CHECK/win32-edit.log" wine "$dir/quorl-host.exe" edit "$(winpath "$dir/Quorl.dll")" --screenshot "$(winpath "$dir/check-panel.png")" --after 2000
  wineserver -k </dev/null >/dev/null 2>&1
else
  run "win32: in the emulated guest (--version, info, validate, render, screenshot)" "$CHECK/win32-guest.log" \
    bash tools/ci/win32-guest.sh --unpacked "$dir"
  grep -E "^== time: win32 guest" "$CHECK/win32-guest.log"
fi
[ -s "$dir/check-panel.png" ] && cp "$dir/check-panel.png" "$CHECK/win32-panel.png"
step_done "win32 archive"

for picture in "$CHECK"/*-panel.png; do
  [ -s "$picture" ] || problem "no screenshot in $picture"
done
echo "== release check: files"
(cd dist && ls -l -- *.zip *.tar.gz *.deb SHA256SUMS)
if [ "$FAILED" -ne 0 ]; then
  echo "RELEASE CHECK: FAILED"
  exit 1
fi
echo "RELEASE CHECK: OK"
