#!/usr/bin/env bash
# Same sound in both formats: lv2apply through the LV2 bundle and
# quorl-host render through the VST 2 module, with the same settings and the
# calendar clock pinned in both processes (so both seed the springs' spread
# alike), give identical samples. A different clock gives different springs,
# which shows the pin is what makes them meet.
# usage: lv2-same-sound.sh BUNDLE QUORL_HOST VST_MODULE FIXED_CLOCK_LIB
set -u -o pipefail
bundle=$(realpath "$1") host=$(realpath "$2") module=$(realpath "$3") clock=$(realpath "$4")
uri=http://ferrowind.example/lv2/quorl
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# Copies, so neither format's map file lands in the build tree.
mkdir -p "$work/lv2/Quorl.lv2" "$work/vst" && cp "$bundle"/*.ttl "$bundle"/*.so "$work/lv2/Quorl.lv2/" && cp "$module" "$work/vst/Quorl.so"
cd "$work" || exit 1
export HOME=$work XDG_CONFIG_HOME=$work/config LD_PRELOAD=$clock

# A plucked note with room for the tail, as 32-bit float so nothing is rounded.
sox -n -r 48000 -b 32 -e floating-point in.wav synth 0.3 pluck C3 pad 0 1.7 || fail "sox"
settings=(decay=0.8 output_mix=0.7 spring_tension=0.3 damp=0.25)
lv2args=() vstargs=()
for s in "${settings[@]}"; do
  lv2args+=(-c "${s%=*}" "${s#*=}")
done
vstargs=(--set Decay=0.8 --set OutputMix=0.7 --set SpringTension=0.3 --set Damp=0.25)

render_lv2() { QUORL_FIXED_TIME=$1 LV2_PATH=$work/lv2 lv2apply -i in.wav -o "$2" "${lv2args[@]}" "$uri" >/dev/null 2>&1; }
render_lv2 1000000000 lv2.wav || fail "lv2apply"
QUORL_FIXED_TIME=1000000000 "$host" render vst/Quorl.so in.wav vst.wav "${vstargs[@]}" >/dev/null 2>&1 ||
  fail "quorl-host render"
render_lv2 1000000007 other.wav || fail "lv2apply (other clock)"
for f in lv2 vst other; do sox -V1 "$f.wav" -t f32 "$f.raw" || fail "sox $f"; done

frames=$(( $(stat -c %s lv2.raw) / 4 ))
[ "$frames" = 96000 ] || fail "lv2apply gave $frames frames"
cmp -s lv2.raw vst.raw || fail "LV2 and VST 2 renders differ: $(cmp lv2.raw vst.raw)"
cmp -s lv2.raw other.raw && fail "another clock gave the same springs: the spread is not drawn per process"
# The reverb is really there: the tail after the note is far from silent.
tail_peak=$(sox -V1 lv2.wav -n trim 0.5 stat 2>&1 | sed -n 's/^Maximum amplitude: *//p')
awk -v p="$tail_peak" 'BEGIN { exit !(p > 0.01) }' || fail "no reverb tail (peak $tail_peak)"
echo "lv2apply and quorl-host render: $frames identical samples (tail peak $tail_peak); other clock differs"
