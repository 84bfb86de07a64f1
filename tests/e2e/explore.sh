#!/usr/bin/env bash
# The real plotpad's finished picture explored in its own X server: the wheel (buttons 4
# and 5), a drag, the keys + - and the arrows, and r and Home. After each step the window
# shows, pixel for pixel, the picture plotpad --output draws for the range standard error
# reported. A click still ends the program with status 0; the close button, Escape and a
# click end it during a scan that would take hours. Set E2E_SHOTS to a folder to keep the
# screenshots. Arguments: PLOTPAD WM_CLOSE
source "$(dirname "$0")/lib.sh"
plotpad=$(realpath "$1")
wm_close=$(realpath "$2")
shots=${E2E_SHOTS:-$E2E_TMP}
mkdir -p "$shots"
start_xvfb
cd "$E2E_TMP" || e2e_die "no temporary folder"  # the S key saves its pictures here

PROMPTS="ENTER THE EQUATION: Enter the range: "

range_lines() { grep -c '^plotpad: range ' "$E2E_TMP/err"; }
last_range() { sed -n 's/^plotpad: range //p' "$E2E_TMP/err" | tail -n1; }
# wait_ranges N: until standard error holds N range lines (a generous limit: a broken
# program must not hang the test).
wait_ranges() {
  local n
  for n in $(seq 3000); do
    [ "$(range_lines)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# ink_in PNG X Y W H: how many pixels of the area are not white.
ink_in() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -fill black +opaque white -colorspace gray \
    -format '%[fx:int(w*h*(1-mean)+0.5)]' info: 2>/dev/null
}
# same_picture NAME A.png B.png: whether two 500x500 pictures are the same pixel for pixel.
same_picture() {
  expect_eq "$1" "$(compare -metric AE "$2" "$3" null: 2>&1)" 0
}
# as_output NAME: the pointer leaves the frame (and with it the readout); once the program
# has taken that (it took an S after it), the window must equal plotpad --output for the
# range last reported on standard error.
as_output() {
  local name=$1 a b
  pointer_out "$WID"
  check "$name: S taken after the move" in_wait "$WID"
  screenshot "$WID" "$shots/explore-$name.png"
  read -r a b <<<"$(last_range)"
  printf 'sin(\n%s %s\n' "$a" "$b" | env -u DISPLAY "$plotpad" --output "$E2E_TMP/want.png" >/dev/null
  same_picture "$name: the window is plotpad --output for $a $b" "$shots/explore-$name.png" "$E2E_TMP/want.png"
}
# step NAME XDOTOOL_ARGS...: one input made with xdotool, then the new view checked.
step() {
  local name=$1 before
  shift
  before=$(range_lines)
  xdotool "$@"
  check "$name: a new range on standard error" wait_ranges $((before + 1))
  as_output "$name"
}

"$plotpad" --help >"$E2E_TMP/help"
for control in "mouse wheel" "drag" "Left and Right" "r or Home" "standard error"; do
  check "--help tells of the $control" grep -q "$control" "$E2E_TMP/help"
done

# «sin(» over [0, 2]: the finished picture, then each way of exploring it.
printf 'sin(\n0 2\n' >"$E2E_TMP/sin.in"
plot_started "sin( over [0, 2]" "$plotpad" "$E2E_TMP/sin.in"
screenshot "$WID" "$shots/explore-first.png"
printf 'sin(\n0 2\n' | env -u DISPLAY "$plotpad" --output "$E2E_TMP/first.png" >/dev/null
same_picture "the finished picture is plotpad --output for 0 2" "$shots/explore-first.png" "$E2E_TMP/first.png"
expect_eq "no range line for the first picture" "$(range_lines)" 0

# The readout: above the frame at the top right while the pointer is inside the frame.
xdotool mousemove --window "$WID" 150 250
check "readout: S taken" in_wait "$WID"
screenshot "$WID" "$E2E_TMP/readout.png"
check "readout shows inside the frame" [ "$(ink_in "$E2E_TMP/readout.png" 250 12 200 22)" -gt 20 ]
pointer_out "$WID"
check "readout gone: S taken" in_wait "$WID"
screenshot "$WID" "$E2E_TMP/no-readout.png"
expect_eq "readout gone outside the frame" "$(ink_in "$E2E_TMP/no-readout.png" 250 12 200 22)" 0

step wheel-up mousemove --window "$WID" 150 250 click 4
step wheel-down mousemove --window "$WID" 350 200 click 5

# A drag: while the button is down the old picture follows the pointer; the rescan comes on
# release.
cp "$shots/explore-wheel-down.png" "$E2E_TMP/before-drag.png"
before=$(range_lines)
xdotool mousemove --window "$WID" 300 250 mousedown 1 mousemove --window "$WID" 280 250 \
  mousemove --window "$WID" 250 250
check "drag: S taken while the button is down" in_wait "$WID"
screenshot "$WID" "$shots/explore-dragging.png"
convert "$E2E_TMP/before-drag.png" -crop 450x500+50+0 +repage -background white -extent 500x500 \
  "$E2E_TMP/moved.png"
same_picture "drag: the old picture moved 50 pixels left with the pointer" "$shots/explore-dragging.png" \
  "$E2E_TMP/moved.png"
expect_eq "drag: no rescan before the release" "$(range_lines)" "$before"
step drag mousemove --window "$WID" 200 250 mouseup 1
check "drag: still running after the release" kill -0 "$APP_PID"

step key-plus windowfocus --sync "$WID" key plus
step key-right windowfocus --sync "$WID" key Right
step key-minus windowfocus --sync "$WID" key minus
step key-left windowfocus --sync "$WID" key Left
step key-r windowfocus --sync "$WID" key r
expect_eq "r: back to the range as typed" "$(last_range)" "0 2"
step key-plus-again windowfocus --sync "$WID" key plus
step key-home windowfocus --sync "$WID" key Home
expect_eq "Home: back to the range as typed" "$(last_range)" "0 2"

# A click (a press and release without a drag) ends the program.
click "$WID" 250 250
expect_eq "status after the click" "$(wait_exit "$APP_PID" 120)" 0
expect_eq "nothing more on standard output" "$(cat "$E2E_TMP/out")" "$PROMPTS"
APP_PID=

# During a scan that would take hours (28 notches out from [0, 1]: a range 2^28 wide, 10^6
# points per unit, of a function that swings at every point there, so that its bounds spare
# none), the window answers: it shows the scan's progress, and the close button, Escape and
# a click each end the program at once with status 0.
printf 'sin(^4(+cos(^4(\n0 1\n' >"$E2E_TMP/short.in"
long_scan() {  # long_scan NAME: the program started and its last scan running; sets WID
  plot_started "$1" "$plotpad" "$E2E_TMP/short.in"
  press "$WID" $(printf 'minus %.0s' $(seq 28))
  check "$1: the keys were taken" in_wait "$WID"
  local n shown=
  for n in $(seq 600); do
    screenshot "$WID" "$E2E_TMP/scan.png"
    [ "$(ink_in "$E2E_TMP/scan.png" 150 484 200 12)" -gt 20 ] && { shown=1; break; }
    sleep 0.1
  done
  check "$1: the scan's progress shows in the window" [ -n "$shown" ]
}
long_scan close-button
cp "$E2E_TMP/scan.png" "$shots/explore-scanning.png"
"$wm_close" "$WID"
expect_eq "close button during a scan: status" "$(wait_exit "$APP_PID" 120)" 0
long_scan escape
press "$WID" Escape
expect_eq "Escape during a scan: status" "$(wait_exit "$APP_PID" 120)" 0
long_scan click
click "$WID" 250 250
expect_eq "a click during a scan: status" "$(wait_exit "$APP_PID" 120)" 0
APP_PID=
e2e_finish
