#!/usr/bin/env bash
# Drives quorl_controls_window with xdotool: a two-second knob drag with the
# left button, then a right press on the menu, a move onto its fourth entry
# and the release there. Starts its own Xvfb when there is no display.
#
#   drive-controls-window.sh [--screenshot FILE] ITEM_OFFSET PROGRAM [RUNNER...]
#
# ITEM_OFFSET is how far below the popup's top edge the fourth entry's middle
# lies on this backend; RUNNER (e.g. wine) runs PROGRAM.
set -u -o pipefail

screenshot=""
if [ "${1:-}" = --screenshot ]; then
  screenshot=$2
  shift 2
fi
item_offset=$1
program=$2
shift 2
runner=("$@")

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" ${screenshot:+--screenshot "$screenshot"} \
    "$item_offset" "$program" "${runner[@]}"
fi

status=$(mktemp)
trap 'rm -f "$status"' EXIT
"${runner[@]}" "$program" --status "$status" </dev/null &
pid=$!

# Waits for a status line starting with $1 and prints it.
await() {
  local line
  for _ in $(seq 1 600); do
    line=$(grep -m1 "^$1" "$status" 2>/dev/null)
    if [ -n "$line" ]; then
      echo "$line"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "no '$1' from the program; status so far:" >&2
  cat "$status" >&2
  return 1
}

fail() {
  echo "FAILED: $*" >&2
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 1
}

if ! ready=$(await ready); then
  wait "$pid"
  # 77: the program found no display.
  [ $? = 77 ] && exit 77
  fail "the window did not open"
fi
read -r _ fh fv <<<"$ready"
sleep 0.5

# The middle knob (140, 20)-(180, 60): 100 pixels up over two seconds.
xdotool mousemove $((fh + 160)) $((fv + 40)) && sleep 0.3
# One xdotool command chain, so that the button is held for two seconds.
moves=()
for _ in $(seq 1 20); do
  moves+=(sleep 0.1 mousemove_relative -- 0 -5)
done
xdotool mousedown 1 "${moves[@]}"
xdotool mouseup 1
await drag || fail "the drag was not reported"

# The menu (300, 132)-(460, 150) opens under its left edge.
xdotool mousemove $((fh + 380)) $((fv + 141)) && sleep 0.3
xdotool mousedown 3
sleep 0.8
xdotool mousemove $((fh + 340)) $((fv + 150 + item_offset))
sleep 0.5
if [ -n "$screenshot" ]; then
  "$program" --grab "$screenshot" $((fh - 10)) $((fv - 10)) 500 290 || echo "no screenshot" >&2
fi
xdotool mouseup 3
await popup || fail "the popup was not reported"

wait "$pid"
code=$?
cat "$status"
exit "$code"
