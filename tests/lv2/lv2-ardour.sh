#!/usr/bin/env bash
# A real host: Ardour 7's headless Lua session (ardour7-lua) puts Quorl's LV2
# plug-in on an audio track, and ardour7-export renders the session through
# it. The track's sine generator feeds Quorl: with OutputMix at 0 the render
# is the dry sine, with OutputMix at 1 only the springs' sound, which is
# another signal altogether.
# usage: lv2-ardour.sh BUNDLE
set -u -o pipefail
bundle=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
command -v ardour7-lua >/dev/null && command -v ardour7-export >/dev/null || { echo "SKIP: no ardour7-lua"; exit 77; }
work=$(mktemp -d)
trap '[ -n "${QUORL_KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$work/lv2/Quorl.lv2" && cp "$bundle"/*.ttl "$bundle"/*.so "$work/lv2/Quorl.lv2/"
export HOME=$work XDG_CONFIG_HOME=$work/config LV2_PATH=$work/lv2

render() { # render MIX OUT.wav
  local dir=$work/session-$1
  QUORL_ARDOUR_DIR=$dir QUORL_MIX=$1 timeout 120 ardour7-lua "$here/ardour-session.lua" >"$work/lua-$1.log" 2>&1
  grep -q 'quorl-on-track Quorl' "$work/lua-$1.log" || fail "Ardour did not load Quorl: $(tail -5 "$work/lua-$1.log")"
  # The session range: the two seconds to render (Ardour's time in superclock ticks, 282240000 a second).
  sed -i 's|<Locations/>|<Locations><Location id="90001" name="session" start="a0" end="a564480000" flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>|' \
    "$dir/quorl.ardour"
  # Ardour 7.3's exporter sometimes dies freeing its Lua generator after the
  # file is complete (it does so with the generator alone on the track too):
  # a complete file counts, whatever the exit status.
  (timeout 120 ardour7-export -b float -o "$2" "$dir" quorl; :) >"$work/export-$1.log" 2>&1
  [ "$(stat -c %s "$2" 2>/dev/null || echo 0)" -ge 768000 ] || fail "ardour7-export: $(tail -3 "$work/export-$1.log")"
}
render 0 "$work/dry.wav"
render 1 "$work/wet.wav"
field() { sox -V1 "$2" -n remix 1 trim 0.5 stat 2>&1 | sed -n "s/^$1: *//p"; }
seconds=$(sox -V1 "$work/wet.wav" -n stat 2>&1 | sed -n 's/^Length (seconds): *//p')
dry_rms=$(field 'RMS     amplitude' "$work/dry.wav") wet_rms=$(field 'RMS     amplitude' "$work/wet.wav")
dry_freq=$(field 'Rough   frequency' "$work/dry.wav") wet_freq=$(field 'Rough   frequency' "$work/wet.wav")
echo "dry: rms $dry_rms, ~$dry_freq Hz; wet: rms $wet_rms, ~$wet_freq Hz; $seconds s"
awk -v s="$seconds" 'BEGIN { exit !(s > 1.99 && s < 2.01) }' || fail "rendered $seconds s, expected 2"
# The generator's 1 kHz at -18 dB passes dry: RMS 0.126 / sqrt 2 (in the
# master's first channel).
awk -v r="$dry_rms" -v f="$dry_freq" 'BEGIN { exit !(r > 0.08 && r < 0.1 && f > 900 && f < 1100) }' ||
  fail "the dry render is not the generator's sine"
awk -v d="$dry_rms" -v w="$wet_rms" 'BEGIN { q = w / d; exit !(w > 0.001 && (q < 0.9 || q > 1.1)) }' ||
  fail "the wet render is not the springs' sound"
echo "Ardour rendered through Quorl"
