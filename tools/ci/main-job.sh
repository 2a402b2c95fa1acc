#!/usr/bin/env bash
# Builds the Linux module, the LV2 bundle and quorl-host, installs the module
# into ~/.vst and the bundle into ~/.lv2, prints what the module reports to a
# host and what lilv reads from the bundle, and renders the built-in
# plucked-string phrase through it with a kick on the springs (out/quorl-demo.wav).
set -eu -o pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$ROOT"
JOBS=$(nproc 2>/dev/null || echo 2)

bash tools/ci/install-packages.sh

cmake --preset linux -DQUORL_TESTS=OFF -DQUORL_BENCH=OFF -B build/main-job >/dev/null
cmake --build build/main-job -j "$JOBS" --target Quorl quorl_lv2 quorl-host >/dev/null
bash tools/ci/check-exports.sh build/main-job

mkdir -p "$HOME/.vst"
install -m 0755 build/main-job/Quorl.so "$HOME/.vst/Quorl.so"
echo "installed $HOME/.vst/Quorl.so"
build/main-job/tools/host/quorl-host info "$HOME/.vst/Quorl.so"

# The bundle's files, not a map file a build-tree run may have left in it.
bundle=build/main-job/Quorl.lv2
mkdir -p "$HOME/.lv2/Quorl.lv2"
install -m 0644 "$bundle/manifest.ttl" "$bundle/Quorl.ttl" "$HOME/.lv2/Quorl.lv2/"
install -m 0755 "$bundle/Quorl.so" "$bundle/Quorl_ui.so" "$HOME/.lv2/Quorl.lv2/"
echo
echo "installed $HOME/.lv2/Quorl.lv2"
LV2_PATH="$HOME/.lv2" lv2info http://ferrowind.example/lv2/quorl | sed -n '1,12p'
mkdir -p out
echo
echo "rendering the demo phrase with a kick at 1.2 s into out/quorl-demo.wav"
build/main-job/tools/host/quorl-host render "$HOME/.vst/Quorl.so" --demo out/quorl-demo.wav \
  --set Decay=0.7 --at 1.2:Kick=0.8 --tail 2
echo
echo "to open the panel: build/main-job/tools/host/quorl-host edit $HOME/.vst/Quorl.so"
echo "(or load Quorl from ~/.vst in REAPER, Ardour or Carla; the README tells how)"
echo "the LV2 plug-in in a host: jalv.gtk3 http://ferrowind.example/lv2/quorl (JACK running), or Ardour, Carla, Qtractor"
