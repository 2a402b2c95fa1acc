#!/usr/bin/env bash
# The bundle's Turtle as LV2 tools read it: lv2info lists the plug-in with all
# fourteen ports (names and defaults from the parameter table), and
# lv2_validate (sord_validate against the installed LV2 schemas) finds no error.
# usage: lv2-turtle.sh BUNDLE
set -u -o pipefail
bundle=$1
uri=http://ferrowind.example/lv2/quorl
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder holding only our bundle, so lilv reads nothing else.
mkdir -p "$work/lv2/Quorl.lv2" && cp "$bundle"/*.ttl "$bundle"/*.so "$work/lv2/Quorl.lv2/"
fail() { echo "FAIL: $*"; exit 1; }

info=$(LV2_PATH=$work/lv2 lv2info "$uri" 2>&1) || fail "lv2info: $info"
echo "$info" | grep -q 'Name: *Quorl' || fail "no name in: $info"
ports=$(echo "$info" | grep -c '^	Port [0-9]*:')
[ "$ports" = 14 ] || fail "$ports ports listed, expected 14"
for expect in 'Symbol: *input_volume' 'Symbol: *spring_tension' 'Symbol: *kick' 'Name: *OutputMix' \
              'Symbol: *control' 'Symbol: *notify' 'ui#X11UI' 'state#interface'; do
  echo "$info" | grep -q "$expect" || fail "lv2info does not show $expect"
done
# Defaults as the VST 2 parameters: 0.5 for nine, 0 for Kick.
defaults=$(echo "$info" | sed -n 's/^\t\tDefault: *//p' | tr '\n' ' ')
[ "$defaults" = "0.500000 0.500000 0.500000 0.500000 0.500000 0.500000 0.500000 0.500000 0.500000 0.000000 " ] ||
  fail "defaults: $defaults"


out=$(lv2_validate "$work"/lv2/Quorl.lv2/*.ttl 2>&1)
status=$?
echo "$out" | grep -E '^error:' && fail "lv2_validate reports errors"
[ $status = 0 ] || fail "lv2_validate exit $status: $out"
echo "lv2info: $ports ports; lv2_validate: no errors ($(echo "$out" | grep -c "^warning:") warnings)"
