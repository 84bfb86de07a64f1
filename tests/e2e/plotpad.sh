#!/usr/bin/env bash
# The real plotpad in its own X server: the dialogue, the blank window until the first
# click, the finished picture after it, the S key's snapshot, the end on the second click,
# the runs with nothing to plot, which open no window, and --repeat. Set E2E_SHOTS to a
# folder to keep the screenshots.
# Usage: plotpad.sh PLOTPAD WM_CLOSE
source "$(dirname "$0")/lib.sh"
plotpad=$(realpath "$1")
WM_CLOSE=$(realpath "$2")
shots=${E2E_SHOTS:-$E2E_TMP}
mkdir -p "$shots"
start_xvfb

RED=FF0000 GREEN=00FF00 BLUE=0000FF WHITE=FFFFFF
PROMPTS="ENTER THE EQUATION: Enter the range: "

# has_colour PNG X Y RRGGBB: whether a pixel within 2 of (X, Y) of the screenshot has the colour.
has_colour() {
  convert "$1" -crop "5x5+$(($2 - 2))+$(($3 - 2))" -depth 8 txt:- 2>/dev/null | grep -qi "#$4"
}
# ink PNG X Y W H: how many grey or black pixels (label text) the area holds.
ink() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" -depth 8 txt:- 2>/dev/null |
    grep -o '#[0-9A-Fa-f]\{6\}' | awk '{ r = substr($0, 2, 2); g = substr($0, 4, 2); b = substr($0, 6, 2)
      if (r == g && g == b && r < "C0") n++ } END { print n + 0 }'
}

# «sin(» over [0, 1]: the curve rises from (50, 450) to (450, 50); the tick at 0.25 stands at
# column 150, its guide across at row 332.
printf 'sin(\n0 1\n' >"$E2E_TMP/sin.in"
launch "$plotpad" "$E2E_TMP/sin.in"
WID=$(plot_window) || e2e_die "no window titled $PLOT_TITLE"
expect_eq "prompts" "$(cat "$E2E_TMP/out")" "$PROMPTS"
# Once the program waits for the first click (it took an S), window and picture are blank.
check "waiting for the first click" in_wait "$WID"
screenshot "$WID" "$shots/plotpad-blank.png"
expect_eq "window blank before the first click" "$(convert "$shots/plotpad-blank.png" -format '%k %[pixel:p{250,250}]' info:)" \
  "1 gray(255)"
expect_eq "picture blank before the first click" "$(convert "$(last_saved)" -format '%k %[hex:p{250,250}]' info: 2>&1)" \
  "1 FFFFFF"

check "frame after the first click" click_until "$WID" 250 250 250 50 "$RED"
# Once the program waits for the second click, the picture is finished and on the screen.
check "waiting for the second click" in_wait "$WID"
screenshot "$WID" "$shots/plotpad-sin.png"
pic=$shots/plotpad-sin.png
check "frame red: top" has_colour "$pic" 250 50 "$RED"
check "frame red: left" has_colour "$pic" 50 250 "$RED"
check "frame red: right" has_colour "$pic" 450 250 "$RED"
check "frame red: bottom" has_colour "$pic" 250 450 "$RED"
check "curve blue at column 300" has_colour "$pic" 300 172 "$BLUE"
check "curve blue near its end" has_colour "$pic" 440 57 "$BLUE"
check "guide green across" has_colour "$pic" 100 332 "$GREEN"
check "guide green up" has_colour "$pic" 150 400 "$GREEN"
for x in 50 150 250 350 450; do
  check "x label under column $x" [ "$(ink "$pic" $((x - 12)) 466 24 18)" -gt 3 ]
done
check "y label at row 332" [ "$(ink "$pic" 0 324 48 16)" -gt 10 ]
check "white inside the frame away from the curve" has_colour "$pic" 400 300 "$WHITE"

# The S key saves the picture beside the program and names it on standard error; the
# plot goes on waiting for its click.
check "S key saved a picture" in_wait "$WID"
saved=$(last_saved)
check "the picture named on standard error is there" [ -f "$saved" ]
[ -f "$saved" ] && check "saved picture shows the curve" has_colour "$saved" 300 172 "$BLUE"
# A second S is taken by the same wait: the first did not end it.
check "still waiting after the key" in_wait "$WID"
check "still running after the key" running "$APP_PID"

# The second click ends the program with status 0.
check "the second click closes the window" click_to_end "$WID" 250 250
expect_eq "status after the second click" "$(wait_exit "$APP_PID")" 0
expect_eq "nothing more on standard output" "$(cat "$E2E_TMP/out")" "$PROMPTS"

# Nothing to plot: one line, no window, status 1 (the answers were refused).
nothing() {  # nothing INPUT LINE
  printf '%s\n' "$1" >"$E2E_TMP/none.in"
  launch "$plotpad" "$E2E_TMP/none.in"
  expect_eq "$1: status" "$(wait_exit "$APP_PID")" 1
  expect_eq "$1: output" "$(cat "$E2E_TMP/out")" "$2"
  expect_eq "$1: no window" "$(window_of "" "$PLOT_TITLE")" ""
}
nothing "log( -2 -1" "${PROMPTS}Nothing to plot: the function is defined nowhere in the range."
nothing "sin( 1 0" "${PROMPTS}Nothing to plot: the end of the range lies below its start."
nothing "sin( 0.5 0.5" "${PROMPTS}Nothing to plot: the range is empty, its end equals its start."
nothing "sr( -0.000001 0" "${PROMPTS}Nothing to plot: the function is defined only at the end of the range."
nothing "sin( 1e15 1.0000000001e15" "${PROMPTS}Bad input.The start of the range is too large: each limit must be smaller than 2^30 in size."
nothing "sin( zero 1" "${PROMPTS}Bad input.Expected a number for the start of the range."

# --repeat: after each picture's window closes (its second click, its close button, a
# window closed from outside) the questions come again; a refused answer is told and asked
# again; the end of input where a dialogue begins ends the run, with status 1 for the refusal.
printf 'sin( 0 1\nsin( 1 0\ncos( 0 1\n^2( -1 1\n' >"$E2E_TMP/repeat.in"
# asked N: the dialogue has begun N times. A new window may take the X id of the one closed
# before it, so each round waits for its dialogue, not for the last window to go.
asked() { [ "$(grep -o 'ENTER THE EQUATION: ' "$E2E_TMP/out" | wc -l)" -ge "$1" ]; }
launch "$plotpad" "$E2E_TMP/repeat.in" --repeat
WID=$(plot_window) || e2e_die "--repeat: no first window"
check "--repeat, first: drawn after the first click" click_until "$WID" 250 250 250 50 "$RED"
check "--repeat, first: waiting for the second click" in_wait "$WID"
click "$WID" 250 250
check "--repeat: the refused range, then cos( asked" wait_app asked 3
WID=$(plot_window) || e2e_die "--repeat: no window for cos("
check "--repeat, cos(: waiting for the first click" in_wait "$WID"
"$WM_CLOSE" "$WID"  # as a window manager's close button does
check "--repeat: ^2( asked" wait_app asked 4
WID=$(plot_window) || e2e_die "--repeat: no window for ^2("
check "--repeat, ^2(: drawn after the first click" click_until "$WID" 250 250 250 50 "$RED"
check "--repeat, ^2(: the finished picture waits" in_wait "$WID"
xdotool windowclose "$WID"  # destroyed from outside
expect_eq "--repeat: status (one range refused)" "$(wait_exit "$APP_PID")" 1
expect_eq "--repeat: the dialogues" "$(cat "$E2E_TMP/out"; echo .)" "$PROMPTS
${PROMPTS}Nothing to plot: the end of the range lies below its start.
$PROMPTS
$PROMPTS
ENTER THE EQUATION: ."
expect_eq "--repeat: standard error" "$(app_err)" ""
e2e_finish
