#!/usr/bin/env bash
# Drives quorl_controls_window with xdotool: a two-second knob drag with the
# left button, then popups opened by right presses on the menu, each round
# ending the popup one way:
#   outside  the right button released outside the menu (answer -1)
#   escape   released on the menu's corner, which leaves it open, then Escape (-1)
#   choose   released over the fourth entry (3)
# Starts its own Xvfb when there is no display.
#
#   drive-controls-window.sh [--screenshot FILE] ROUNDS ITEM_OFFSET PROGRAM [RUNNER...]
#
# ROUNDS is a comma-separated list of rounds; ITEM_OFFSET is how far below
# the popup's top edge the fourth entry's middle lies on this backend; RUNNER
# (e.g. wine) runs PROGRAM. The screenshot is taken in the "choose" round,
# with the entry highlighted (X11 only).
set -u -o pipefail

screenshot=""
if [ "${1:-}" = --screenshot ]; then
  screenshot=$2
  shift 2
fi
rounds=$1
item_offset=$2
program=$3
shift 3
runner=("$@")

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" ${screenshot:+--screenshot "$screenshot"} \
    "$rounds" "$item_offset" "$program" "${runner[@]}"
fi

IFS=, read -r -a round_list <<<"$rounds"
expected=()
for round in "${round_list[@]}"; do
  case "$round" in
    outside | escape) expected+=(-1) ;;
    choose) expected+=(3) ;;
    *)
      echo "unknown round '$round'" >&2
      exit 64
      ;;
  esac
done

status=$(mktemp)
trap 'rm -f "$status"' EXIT
"${runner[@]}" "$program" --status "$status" "${expected[@]}" </dev/null &
pid=$!

# Waits for the N-th (default first) status line starting with $1 and prints it.
await() {
  local line
  for _ in $(seq 1 600); do
    line=$(tr -d "\r" <"$status" | grep "^$1" | sed -n "${2:-1}p")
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

# The middle knob (140, 20)-(180, 60): 100 pixels up, the button held for
# two seconds (one command chain, so no process start-up stretches it).
moves=()
for _ in $(seq 1 20); do
  moves+=(sleep 0.1 mousemove_relative -- 0 -5)
done
xdotool mousemove $((fh + 160)) $((fv + 40)) && sleep 0.3
xdotool mousedown 1 "${moves[@]}"
xdotool mouseup 1
await drag || fail "the drag was not reported"

# The menu (300, 132)-(460, 150) opens under its left edge.
menu_h=$((fh + 300))
menu_v=$((fv + 150))
count=0
for round in "${round_list[@]}"; do
  count=$((count + 1))
  xdotool mousemove $((fh + 380)) $((fv + 141)) && sleep 0.3
  xdotool mousedown 3
  sleep 0.8
  case "$round" in
    outside)
      xdotool mousemove $((menu_h + 400)) $((menu_v + 200)) sleep 0.3 mouseup 3
      ;;
    escape)
      xdotool mouseup 3 sleep 0.3 key Escape
      ;;
    choose)
      xdotool mousemove $((menu_h + 40)) $((menu_v + item_offset))
      sleep 0.5
      if [ -n "$screenshot" ]; then
        "$program" --grab "$screenshot" $((fh - 10)) $((fv - 10)) 500 290 || echo "no screenshot" >&2
      fi
      xdotool mouseup 3
      ;;
  esac
  await popup "$count" || fail "popup round $count ($round) was not reported"
  sleep 0.3
done

wait "$pid"
code=$?
cat "$status"
exit "$code"
