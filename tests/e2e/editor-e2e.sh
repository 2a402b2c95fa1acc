#!/usr/bin/env bash
# End-to-end flows of the editor panel in a real window: quorl-host opens the
# module's editor (`edit --control`), xdotool drives the pointer and keys, and
# the checks read parameters through the host and probe pixels of the panel.
#
#   editor-e2e.sh QUORL_HOST MODULE            Linux module
#   editor-e2e.sh --wine QUORL_HOST_EXE DLL    Windows module under Wine
#   editor-e2e.sh --wine --slow ...            the same on an emulated machine:
#                                              every wait four times as long
#
# Each run gets a display of its own (xvfb-run), so no other test moves this
# pointer. The whole run takes well under a minute.
set -u -o pipefail

WINE=0
SLOW=0
while [ $# -gt 2 ]; do
  case "$1" in
    --wine) WINE=1 ;;
    --slow) SLOW=1 ;;
    *) break ;;
  esac
  shift
done
[ $# -eq 2 ] || { echo "usage: $0 [--wine] [--slow] QUORL_HOST MODULE" >&2; exit 2; }
HOST_PROGRAM=$1
MODULE=$2

if [ -z "${QUORL_E2E_IN_XVFB:-}" ]; then
  export QUORL_E2E_IN_XVFB=1
  args=("$@")
  [ "$SLOW" = 1 ] && args=(--slow "${args[@]}")
  [ "$WINE" = 1 ] && args=(--wine "${args[@]}")
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "${args[@]}"
fi
[ -n "${DISPLAY:-}" ] || { echo "editor-e2e: no display" >&2; exit 1; }

WORK=$(mktemp -d)
FAILURES=0
HOST_PID=
cleanup() {
  if [ -n "$HOST_PID" ]; then kill "$HOST_PID" 2>/dev/null; wait "$HOST_PID" 2>/dev/null; fi
  rm -rf "$WORK"
}
trap cleanup EXIT

# The module goes into a folder of its own: its map file is written beside it.
cp "$MODULE" "$WORK/"
MODULE_COPY="$WORK/$(basename "$MODULE")"
MAP_FILE="${MODULE_COPY%.*}.dat"
# Wine's windows and message loop are slower to follow the pointer.
PAUSE=0.3
HOLD=0.15
[ "$WINE" = 1 ] && PAUSE=0.6 && HOLD=0.4
[ "$SLOW" = 1 ] && PAUSE=$(awk -v p="$PAUSE" 'BEGIN { print p * 4 }') && HOLD=$(awk -v h="$HOLD" 'BEGIN { print h * 4 }')
ANSWER_TIMEOUT=10
READOUT_WAIT=3.5
[ "$SLOW" = 1 ] && ANSWER_TIMEOUT=40 && READOUT_WAIT=14

fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }
check() { # check DESCRIPTION CONDITION...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# --- the host session ------------------------------------------------------
EVENTS="$WORK/events"
: >"$EVENTS"

start_host() {
  mkfifo "$WORK/in" "$WORK/out"
  if [ "$WINE" = 1 ]; then
    wine "$HOST_PROGRAM" edit "$(winepath -w "$MODULE_COPY" 2>/dev/null)" --control \
      <"$WORK/in" >"$WORK/out" 2>"$WORK/host.err" &
  else
    "$HOST_PROGRAM" edit "$MODULE_COPY" --control <"$WORK/in" >"$WORK/out" 2>"$WORK/host.err" &
  fi
  HOST_PID=$!
  exec 3>"$WORK/in" 4<"$WORK/out"
}

# Sends a command and prints its answer; edit requests that arrive meanwhile
# go to the events file, the host's own messages are skipped.
ask() {
  echo "$*" >&3
  local line
  while IFS= read -r -t "$ANSWER_TIMEOUT" -u 4 line; do
    line=${line%$'\r'}
    case "$line" in
      beginEdit*|endEdit*) echo "$line" >>"$EVENTS" ;;
      editing\ *|saved\ *|closed\ *) ;;
      *) echo "$line"; return 0 ;;
    esac
  done
  echo "timeout"
  return 1
}

value_of() { ask get "$1" | awk '{print $3}'; }
settle() { sleep "${1:-$PAUSE}"; }
at() { xdotool mousemove $((ORIGIN_X + $1)) $((ORIGIN_Y + $2)); }
# A click held as a hand holds it: the controls read the button when the
# press message arrives, and an instant synthetic click is over by then (on a
# busy machine Wine takes a while to deliver the message).
click() { xdotool mousedown 1; sleep "$HOLD"; xdotool mouseup 1; }
# A click as quick as a touchpad tap: held for $1 seconds, 0 for none at all.
quick_click() {
  if [ "$1" = 0 ]; then xdotool click 1; else xdotool mousedown 1; sleep "$1"; xdotool mouseup 1; fi
}
probe_field() { ask probe "${@:2}" | sed -n "s/.*$1=\(-\{0,1\}[0-9A-F]*\).*/\1/p"; }
luma_of() { local c=${1:-000000}; echo $(((0x${c:0:2} * 299 + 0x${c:2:2} * 587 + 0x${c:4:2} * 114) / 1000)); }
near() { awk -v a="${1:-x}" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "x" && d < 0.0005) }'; }
between() { [ "${1:--1}" -ge "$2" ] && [ "${1:--1}" -le "$3" ]; }

start_host
read -r ORIGIN_X ORIGIN_Y < <(ask origin | awk '$1 == "origin" {print $2, $3}')
if [ -z "${ORIGIN_Y:-}" ]; then
  echo "editor-e2e: the host did not open the editor"
  cat "$WORK/host.err"
  exit 1
fi
# Keys go to the window with the focus; there is no window manager to give it.
xdotool search --name '^quorl-host edit' windowfocus >/dev/null 2>&1
settle 1

# --- hover: the description line at the top left (5, 0, 265, 18) -----------
# Its text starts at the left; the strip's frame lines are left out.
at 420 100; settle
damp_right=$(probe_field right 6 1 262 16)
at 372 100; settle
kick_right=$(probe_field right 6 1 262 16)
at 100 150; settle
empty_ink=$(probe_field ink 6 1 262 16)
check "hover: Damp's text reaches column $damp_right, the kick's $kick_right, the empty strip has $empty_ink dark pixels" \
  eval 'between "$damp_right" 120 264 && between "$kick_right" 20 100 && [ "${empty_ink:-1}" -eq 0 ]'

# --- linear drag on Decay (300, 80, 340, 120): 50 pixels up from 0.5 --------
readout_before=$(ask pixel 200 90 | awk '{print $2}')
knob_before=$(probe_field mean 300 80 340 120)
at 320 100; settle 0.2
xdotool mousedown 1; sleep 0.2
for v in 95 90 80 70 60 50; do at 320 $v; sleep 0.05; done
settle
readout_outline=$(ask pixel 200 90 | awk '{print $2}')
readout_fill=$(ask pixel 201 104 | awk '{print $2}')
readout_text=$(probe_field mean 201 91 279 105)
xdotool mouseup 1; settle
decay=$(value_of Decay)
knob_after=$(probe_field mean 300 80 340 120)
check "drag: Decay $decay through the host, begin and end edit 1" \
  eval 'near "$decay" 0.75 && grep -q "^beginEdit 1 " "$EVENTS" && grep -q "^endEdit 1 " "$EVENTS"'
check "read-out: outline $readout_before -> $readout_outline, fill $readout_fill, text mean $readout_text; knob $knob_before -> $knob_after" \
  eval '[ "$readout_outline" = 7F7F7F ] && [ "$readout_before" != 7F7F7F ] && [ "$readout_fill" = 000000 ] &&
        [ "$(luma_of "$readout_text")" -gt 5 ] && [ "$knob_before" != "$knob_after" ]'
# The read-out goes after 71 idle passes (about 2.4 s at 30 passes a second).
at 100 150; sleep "$READOUT_WAIT"
readout_later=$(ask pixel 200 90 | awk '{print $2}')
check "read-out gone after its timeout ($readout_later)" eval '[ "$readout_later" = "$readout_before" ]'

# --- Ctrl+click on Timbre (220, 40, 260, 80) restores 0.5 --------------------
# Held as a hand holds it, and as quick as a tap (no pause, 10 ms): the press
# carries its own buttons, whatever the live state is by the time it is read.
for hold in "$HOLD" 0 0.01; do
  ask set Timbre 0.1 >/dev/null
  at 240 60; settle 0.2
  xdotool keydown ctrl; sleep 0.2; quick_click "$hold"; sleep 0.2; xdotool keyup ctrl; settle
  timbre=$(value_of Timbre)
  check "Ctrl+click held $hold s: Timbre $timbre" near "$timbre" 0.5
done

# --- the wheel on Damp (400, 80, 440, 120) -----------------------------------
damp_start=$(value_of Damp)
at 420 100; settle 0.2
xdotool click 4; settle
damp_up=$(value_of Damp)
xdotool click 5 click 5; settle
damp_down=$(value_of Damp)
check "wheel: Damp $damp_start, up to $damp_up, down to $damp_down" \
  eval 'awk -v a="$damp_start" -v b="$damp_up" -v c="$damp_down" "BEGIN { exit !(b > a && c < a) }"'

# --- right click on Decay, MIDI Learn, a controller through the host --------
: >"$EVENTS"
at 320 100; settle 0.2
# The menu opens at the pointer and stays open when the button comes up there.
xdotool mousedown 3; settle
xdotool mouseup 3; settle
xdotool key Down Down Down Return; settle
at 100 150; settle
prompt_right=$(probe_field right 6 1 262 16)
ask cc 7 100 >/dev/null; settle
after_learn=$(probe_field ink 6 1 262 16)
ask cc 7 127 >/dev/null; settle
decay=$(value_of Decay)
check "MIDI learn: the prompt reached column $prompt_right and went ($after_learn dark pixels); controller 7 drives Decay ($decay); end edit 1005" \
  eval 'between "$prompt_right" 120 264 && [ "${after_learn:-1}" -eq 0 ] && near "$decay" 1 && grep -qx "endEdit 1005" "$EVENTS"'

# --- the kick button: lit while held over it, dark off it, 0 after ----------
# Inside the button (347, 82, 397, 130), away from its edges.
kick_picture() { probe_field mean 349 84 395 128; }
ask set Kick 0.3 >/dev/null; settle
kick_lit=$(kick_picture)
ask set Kick 0 >/dev/null; settle
kick_dark=$(kick_picture)
: >"$EVENTS"
at 372 100; settle 0.2
xdotool mousedown 1; settle
kick_held=$(value_of Kick)
held_inside=$(kick_picture)
at 300 40; settle
held_outside=$(kick_picture)
at 372 100; settle
held_back=$(kick_picture)
xdotool mouseup 1; settle
kick_released=$(value_of Kick)
released=$(kick_picture)
check "kick: $kick_held while held at h = 372, $kick_released after the release" \
  eval 'near "$kick_held" 0.5 && near "$kick_released" 0'
check "kick picture: lit $kick_lit, dark $kick_dark; held inside $held_inside, outside $held_outside, back $held_back; released $released" \
  eval '[ "$kick_lit" != "$kick_dark" ] && [ "$held_inside" = "$kick_lit" ] && [ "$held_outside" = "$kick_dark" ] &&
        [ "$held_back" = "$kick_lit" ] && [ "$released" = "$kick_dark" ]'
kick_edits=$(grep -E "^(beginEdit|endEdit) 9 " "$EVENTS" | tr '\n' ' ')
check "kick gesture as the host sees it: $kick_edits" \
  eval '[ "$kick_edits" = "beginEdit 9 0.000000 endEdit 9 0.000000 " ]'

# --- the about picture covers the panel and goes away again -----------------
# A click of any length shows it: held, no pause at all, 10 ms.
at 100 150; settle
panel_mean=$(probe_field mean 0 0 480 160)
for hold in "$HOLD" 0 0.01; do
  at 238 120; settle 0.2
  quick_click "$hold"; settle
  about_mean=$(probe_field mean 0 0 480 160)
  at 60 140; settle 0.2
  click; settle
  back_mean=$(probe_field mean 0 0 480 160)
  check "about picture, click held $hold s: panel $panel_mean, about $about_mean, after $back_mean" \
    eval '[ "$(luma_of "$about_mean")" -lt $(($(luma_of "$panel_mean") - 40)) ] && [ "$back_mean" = "$panel_mean" ]'
done

# --- closing writes the map file with the learned binding -------------------
ask quit >/dev/null
wait "$HOST_PID"
host_status=$?
HOST_PID=
check "the host closed the panel and the instance and exited with $host_status" [ "$host_status" -eq 0 ]
check "map file at close: $(tr '\n' ' ' <"$MAP_FILE" 2>/dev/null || echo missing)" grep -q $'^Decay=7\r\\?$' "$MAP_FILE"

echo "editor-e2e: $FAILURES failure(s)"
[ "$FAILURES" -eq 0 ]
