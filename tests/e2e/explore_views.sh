#!/usr/bin/env bash
# The real plotpad's views where people zoom and pan, in its own X server, keys pressed as a
# person presses them: + pressed 30 times on «sin(» keeps the curve inside the frame and
# true in every view; pans next to «sr('s» undefined start keep the view's width; Shift with
# the wheel, Shift with a drag, and f choose the y range, and each such window equals
# plotpad --output --y-range for the ranges reported. Set E2E_SHOTS to a folder to keep
# the screenshots. Arguments: PLOTPAD
source "$(dirname "$0")/lib.sh"
plotpad=$(realpath "$1")
shots=${E2E_SHOTS:-$E2E_TMP}
mkdir -p "$shots"
start_xvfb
cd "$E2E_TMP" || e2e_die "no temporary folder"  # the S key saves its pictures here

range_lines() { grep -c '^plotpad: range ' "$E2E_TMP/err"; }
last_range() { sed -n 's/^plotpad: range //p' "$E2E_TMP/err" | tail -n1; }
has_ranges() { [ "$(range_lines)" -ge "$1" ]; }
# blue_in PNG X Y W H: how many pixels of the area are the curve's blue (or its edges).
blue_in() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -fx 'b > 0.6 && r < 0.6 && g < 0.6' -format '%[fx:int(mean*w*h+0.5)]' info:
}
# started TEXT RANGE: plotpad plotting TEXT over RANGE, its picture drawn and waiting; sets WID.
started() {
  printf '%s\n%s\n' "$1" "$2" >"$E2E_TMP/in"
  plot_started "$1 $2" "$plotpad" "$E2E_TMP/in"
}
# view NAME TEXT: once the window has taken an S after the last input and the pointer left
# the frame, its picture must be plotpad --output's for the ranges last reported.
view() {
  local name=$1 text=$2 a b word low high
  check "$name: S taken" in_wait "$WID"
  screenshot "$WID" "$shots/views-$name.png"
  read -r a b word low high <<<"$(last_range)"
  local y=()
  [ "$word" = y-range ] && y=(--y-range "$low" "$high")
  printf '%s\n%s %s\n' "$text" "$a" "$b" | env -u DISPLAY "$plotpad" --output "$E2E_TMP/want.png" "${y[@]}" \
    >/dev/null 2>&1
  expect_eq "$name: the window is plotpad --output for $a $b ${y[*]}" \
    "$(compare -metric AE "$shots/views-$name.png" "$E2E_TMP/want.png" null: 2>&1)" 0
}
ends_well() {
  click "$WID" 250 250
  expect_eq "$1: status after the click" "$(wait_exit "$APP_PID")" 0
  APP_PID=
}

# «sin(» over [0, 6.28], + pressed 30 times: down to a width of 6e-9 about 3.14. Every view
# keeps the curve inside the frame (no blue above or below it) and draws it from the top
# edge to the bottom one (sin is close to a straight line there, falling through 0).
started "sin(" "0 6.28"
for n in $(seq 30); do
  press "$WID" plus
  check "+ $n: a new range" wait_for has_ranges "$n"
  view "plus-$n" "sin("
  png=$shots/views-plus-$n.png
  expect_eq "+ $n: no curve above the frame" "$(blue_in "$png" 0 0 500 47)" 0
  expect_eq "+ $n: no curve below the frame" "$(blue_in "$png" 0 453 500 47)" 0
  check "+ $n: the curve reaches the top of the frame" [ "$(blue_in "$png" 52 52 396 20)" -gt 0 ]
  check "+ $n: the curve reaches the bottom of the frame" [ "$(blue_in "$png" 52 428 396 20)" -gt 0 ]
done
ends_well "+ 30 times"

# «sr(» over [-2, 2] is drawn from 0: the arrows and drags move the view and keep its width.
width_kept() {  # width_kept NAME: the last range is 4 wide, to rounding
  local a b
  read -r a b <<<"$(last_range)"
  check "$1: the width stays 4 ($a $b)" awk -v a="$a" -v b="$b" 'BEGIN { d = b - a - 4; exit !(d < 1e-12 && d > -1e-12) }'
}
started "sr(" "-2 2"
for n in 1 2 3 4 5 6; do
  press "$WID" Left
  check "Left $n: a new range" wait_for has_ranges "$n"
  width_kept "Left $n"
done
view sr-left "sr("
expect_eq "six presses of Left: the view's start moved by 6 tenths of the drawn width and less" \
  "$(last_range | awk '{ print ($1 < -2.8 && $1 > -3.2) ? "moved" : $1 }')" moved
for n in 7 8 9; do
  xdotool mousemove --window "$WID" 150 250 mousedown 1 mousemove --window "$WID" 200 250 \
    mousemove --window "$WID" 250 250 mouseup 1
  check "drag $n: a new range" wait_for has_ranges "$n"
  width_kept "drag $n"
  pointer_out "$WID"
done
view sr-drags "sr("
ends_well "sr( pans"

# «tan(» over [0, 3]: a few values next to the pole set the scale (standard error says so,
# and names f); f fits y, Shift+wheel zooms y, Shift+drag pans it.
started "tan(" "0 3"
check "tan(: the crowded picture is told" grep -q '^plotpad: the values run off near x = 1.57.* f in the window' "$E2E_TMP/err"
press "$WID" f
check "f: a new range" wait_for has_ranges 1
check "f: with a y range" grep -q '^plotpad: range 0 3 y-range ' "$E2E_TMP/err"
view tan-fit "tan("
# The branch left of the pole rising above the middle of the frame, the one right of it falling below.
check "f: the left branch shows" [ "$(blue_in "$shots/views-tan-fit.png" 150 60 100 140)" -gt 20 ]
check "f: the right branch shows" [ "$(blue_in "$shots/views-tan-fit.png" 262 300 100 140)" -gt 20 ]
xdotool windowfocus --sync "$WID" keydown shift mousemove --window "$WID" 150 300 click 4 keyup shift
check "Shift+wheel: a new range" wait_for has_ranges 2
expect_eq "Shift+wheel: the x range stays" "$(last_range | cut -d' ' -f1,2)" "0 3"
pointer_out "$WID"
view tan-shift-wheel "tan("
# While the button is down the old picture follows the pointer down; the new view comes on release.
xdotool windowfocus --sync "$WID" keydown shift mousemove --window "$WID" 250 200 mousedown 1 \
  mousemove --window "$WID" 250 230 mousemove --window "$WID" 250 260
check "Shift+drag: S taken while the button is down" in_wait "$WID"
screenshot "$WID" "$shots/views-tan-shift-dragging.png"
convert "$shots/views-tan-shift-wheel.png" -crop 500x440+0+0 +repage -background white -gravity south \
  -extent 500x500 "$E2E_TMP/moved.png"
expect_eq "Shift+drag: the old picture moved 60 pixels down with the pointer" \
  "$(compare -metric AE "$shots/views-tan-shift-dragging.png" "$E2E_TMP/moved.png" null: 2>&1)" 0
expect_eq "Shift+drag: no new view before the release" "$(range_lines)" 2
xdotool mouseup 1 keyup shift
check "Shift+drag: a new range" wait_for has_ranges 3
expect_eq "Shift+drag: the x range stays" "$(last_range | cut -d' ' -f1,2)" "0 3"
pointer_out "$WID"
view tan-shift-drag "tan("
press "$WID" r
check "r: a new range" wait_for has_ranges 4
expect_eq "r: back to x and y as typed" "$(last_range)" "0 3"
view tan-r "tan("
ends_well "tan("

# --y-range in the window: the first picture is --output's with the same ranges.
printf 'tan(\n0 3\n' >"$E2E_TMP/in"
plot_started --y-range "$plotpad" "$E2E_TMP/in" --y-range -5 5
screenshot "$WID" "$shots/views-y-range.png"
printf 'tan(\n0 3\n' | env -u DISPLAY "$plotpad" --output "$E2E_TMP/want.png" --y-range -5 5 >/dev/null
expect_eq "--y-range: the window is --output's" \
  "$(compare -metric AE "$shots/views-y-range.png" "$E2E_TMP/want.png" null: 2>&1)" 0
expect_eq "--y-range: nothing said of a crowded picture" "$(app_err)" ""
ends_well "--y-range"
e2e_finish
