#!/usr/bin/env bash
# The LV2 panel in a real host: jalv (GTK 3, on JACK's dummy driver) under
# Xvfb embeds Quorl's X11 UI. The panel must show (a screenshot of its window
# looks like the panel, not an empty window), a drag on the Decay knob must
# reach the host's control port (jalv's saved state holds the new value), a
# MIDI learn chosen from the panel's menu must reach the DSP as a message (and
# the DSP report it back), and the host must save the learn bindings through
# the state extension.
# usage: lv2-jalv-panel.sh BUNDLE WINDOW_SHOT [SCREENSHOT.png]
set -u -o pipefail
if [ -z "${QUORL_LV2_IN_XVFB:-}" ]; then
  export QUORL_LV2_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
bundle=$(realpath "$1") shot=$(realpath "$2") keep=${3:-}
uri=http://ferrowind.example/lv2/quorl
work=$(mktemp -d)
jack_pid= jalv_pid=
cleanup() {
  [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid" 2>/dev/null
  [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
fatal() { echo "FAIL: $*"; [ -f "$work/jalv.log" ] && tail -20 "$work/jalv.log"; exit 1; }

mkdir -p "$work/lv2/Quorl.lv2" && cp "$bundle"/*.ttl "$bundle"/*.so "$work/lv2/Quorl.lv2/"
export HOME=$work XDG_CONFIG_HOME=$work/config LV2_PATH=$work/lv2 GSETTINGS_BACKEND=memory
export JACK_DEFAULT_SERVER=quorl-lv2-$$ JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
jack_pid=$!
timeout 20 jack_wait -s "$JACK_DEFAULT_SERVER" -w >/dev/null 2>&1 || fatal "no JACK server: $(cat "$work/jackd.log")"

# Unbuffered, so the dump is complete when the checks read it.
stdbuf -o0 jalv.gtk3 -d "$uri" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
# Our window is the innermost 480 x 160 one in jalv's.
panel=
for _ in $(seq 1 100); do
  panel=$(xwininfo -root -tree 2>/dev/null | awk '$0 ~ /480x160\+0\+0/ { w = $1; pos = $NF } END { if (w) print w, pos }')
  [ -n "$panel" ] && break
  sleep 0.2
done
[ -n "$panel" ] || fatal "jalv shows no 480 x 160 panel"
read -r window position <<<"$panel"
x=$(echo "$position" | cut -d+ -f2) y=$(echo "$position" | cut -d+ -f3)
sleep 1

# The panel is drawn: the brushed metal's mean brightness, thousands of colours.
read -r mean distinct < <("$shot" "$window" "$work/before.png" | sed 's/mean=\([0-9]*\) distinct=\([0-9]*\)/\1 \2/')
[ -n "$keep" ] && cp "$work/before.png" "$keep"
if [ "${mean:-0}" -ge 140 ] && [ "${mean:-0}" -le 220 ] && [ "${distinct:-0}" -ge 1000 ]; then
  pass "panel drawn (mean $mean, $distinct colours)"
else
  fail "panel not drawn (mean ${mean:-?}, ${distinct:-?} colours)"
fi

# Drag Decay up 60 pixels: +0.3 from 0.5 (200 pixels cover the range).
xdotool mousemove $((x + 320)) $((y + 100)); sleep 0.3
xdotool mousedown 1; sleep 0.2
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative 0 -10; sleep 0.1; done
xdotool mouseup 1; sleep 0.5
"$shot" "$window" "$work/after.png" >/dev/null
cmp -s "$work/before.png" "$work/after.png" && fail "the drag changed nothing on the panel" || pass "the drag moved the knob"

# MIDI learn for Decay from the panel's menu (the fourth entry, after a
# separator). Keys go to the focused window; there is no window manager.
xdotool search --name '^Quorl$' windowfocus >/dev/null 2>&1; sleep 0.2
xdotool mousemove $((x + 320)) $((y + 100)); sleep 0.3
xdotool mousedown 3; sleep 0.3; xdotool mouseup 3; sleep 0.5
xdotool key Down Down Down Return; sleep 1
if grep -A3 'UI => Plugin' "$work/jalv.log" | grep -q 'quorl#LearnStart' &&
   grep -A3 'UI => Plugin' "$work/jalv.log" | grep -A2 'quorl#LearnStart' | grep -q 'quorl#parameter> "1"'; then
  pass "learn request reached the DSP's atom input"
else
  fail "no LearnStart for Decay from the UI"
fi
grep -A3 'Plugin => UI' "$work/jalv.log" | grep -q 'quorl#learning> true' &&
  pass "the DSP reports it is learning" || fail "the DSP does not report learning"

# The host's state: jalv saves it (Ctrl+S, a file chooser, a folder name).
xdotool search --name '^Quorl$' windowfocus >/dev/null 2>&1; sleep 0.2
xdotool key ctrl+s; sleep 1.5
xdotool search --name '^Save State$' windowfocus >/dev/null 2>&1; sleep 0.3
xdotool type --delay 20 "$work/saved"; sleep 0.3; xdotool key Return
for _ in $(seq 1 50); do [ -s "$work/saved/state.ttl" ] && break; sleep 0.2; done
state=$(cat "$work/saved/state.ttl" 2>/dev/null)
decay=$(echo "$state" | grep -A1 'lv2:symbol "decay"' | sed -n 's/.*pset:value *\([0-9.e-]*\).*/\1/p')
awk -v d="${decay:-0}" 'BEGIN { exit !(d > 0.75 && d < 0.85) }' &&
  pass "the host's Decay port holds the dragged value ($decay)" || fail "Decay in the host is ${decay:-missing}"
echo "$state" | grep -q 'quorl#bindings> """InputVolume=20' &&
  pass "the host saved the learn bindings" || fail "no bindings in the host's state"

[ "$failures" = 0 ] || { tail -40 "$work/jalv.log"; exit 1; }
