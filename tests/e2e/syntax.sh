#!/usr/bin/env bash
# --syntax standard: each tool's dialogue with the function in the usual notation, through
# --tool (no display) and once through calcpad's menus; the plot written by --output is the
# picture of the same function in the function language, byte for byte; --check gives the
# same lines as for the same function in words; an unreadable text is refused with its
# column, and the dialogue ends there. Numbers are constants of the notation.
# Usage: syntax.sh CALCPAD PLOTPAD
source "$(dirname "$0")/lib.sh"
calcpad=$(realpath "$1")
plotpad=$(realpath "$2")

# tool NAME TOOL INPUT WANT: calcpad --syntax standard --tool TOOL; WANT on standard output,
# nothing on standard error, status 0.
tool() {
  headless "$calcpad" "$3" --syntax standard --tool "$2"
  expect_eq "$1: status" "$RC" 0
  expect_eq "$1: output" "$OUT" "$4."
  expect_eq "$1: standard error" "$ERR" "."
}

ask_point="ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
press=$'Press 0 to find the integral of a function in a given range:\nPress 1 to find the area of a function in a given range:\n'
limits=$'ENTER THE FUNCTION:Specify the lower limit\nSpecify the upper limit\n'

tool "derivative of x^2 - 4x + 4 at 3" differentiator $'x^2 - 4x + 4\n3\n' \
  "$ask_point"$'\nFunct1ion is differentiable at 3\nValue of the derivative is: 2'
tool "derivative of abs(x) at 0" differentiator $'abs(x)\n0\n' "$ask_point"$'\nFunct1ion is not differentiable at 0'
tool "derivative of 1/x at 0" differentiator $'1/x\n0\n' "$ask_point"$'\nBad input.Point not in domain. '
tool "integral of x^2 over [0, 3]" integrator $'0\nx^2\n0\n3\n' \
  "$press$limits"$'Definite integral between the limits 0 and 3 is 9\n'
tool "area of 2sin(x) over [0, 2pi]" integrator $'1\n2 sin(x)\n0\n6.283185307179586\n' \
  "$press$limits"$'Area between the limits 0 and 6.28319 is 8\n'
tool "integral of sqrt(x) over [-1, 1]" integrator $'0\nsqrt(x)\n-1\n1\n' "$press${limits}Bad input.Please check the domain! "
tool "an unreadable function" differentiator $'sin(2x\n0\n' \
  "ENTER THE FUNCTION: Bad input.Cannot read the function at column 7: \")\" expected."$'\n'
tool "an unreadable function, integral" integrator $'0\n(x+1))\n0\n1\n' \
  "${press}ENTER THE FUNCTION:Bad input.Cannot read the function at column 6: an operator or the end of the function expected."$'\n'

# Numbers are constants of the notation, read to the end of their line; a pasted minus sign
# reads as "-"; what cannot be read is refused at its column of the line as typed.
tool "derivative of sin(x) at pi/2" differentiator $'sin(x)\npi/2\n' \
  "$ask_point"$'\nFunct1ion is differentiable at 1.5708\nValue of the derivative is: 0'
tool "derivative of 2-3x, a pasted minus sign, at -1" differentiator $'2\xe2\x88\x923x\n\xe2\x88\x921\n' \
  "$ask_point"$'\nFunct1ion is differentiable at -1\nValue of the derivative is: -3'
tool "integral of x^2 to 1/2" integrator $'0\nx^2\n0\n1/2\n' \
  "$press$limits"$'Definite integral between the limits 0 and 0.5 is 0.0416667\n'
tool "a point of 0,5" differentiator $'sin(x)\n0,5\n' \
  "${ask_point}Bad input.Cannot read the point at column 2: \",\" is not part of the notation: a decimal fraction is written with a point, 0.5."$'\n'
tool "a function after blanks" differentiator $'   sin(2x\n0\n' \
  "ENTER THE FUNCTION: Bad input.Cannot read the function at column 10: \")\" expected."$'\n'
headless "$calcpad" $'0\nx^2\n0\n1/2\n' --syntax standard --check --tool integrator
check "--check of the integral to 1/2: the reference of 1/2" grep -q '^check: reference 0.04166666666666666' "$E2E_TMP/out"

# The same function both ways: the same picture, byte for byte.
headless "$plotpad" $'sin(x)^2 - 4x\n0 6.28\n' --syntax standard --output "$E2E_TMP/usual.png"
expect_eq "plot, usual notation: status" "$RC" 0
expect_eq "plot, usual notation: dialogue" "$OUT" "ENTER THE EQUATION: Enter the range: ."
headless "$plotpad" $'^2(sin(-4*^1(\n0 6.28\n' --output "$E2E_TMP/words.png"
expect_eq "plot, words: status" "$RC" 0
check "plot: the same picture both ways" cmp -s "$E2E_TMP/usual.png" "$E2E_TMP/words.png"
headless "$plotpad" $'sin(x)^2 - 4x\n-pi/2 2pi\n' --syntax standard --output "$E2E_TMP/usual-range.png"
expect_eq "plot, a range of constants: status" "$RC" 0
headless "$plotpad" $'^2(sin(-4*^1(\n-1.5707963267948966 6.283185307179586\n' --output "$E2E_TMP/words-range.png"
check "plot: a range of constants, the picture of its values" cmp -s "$E2E_TMP/usual-range.png" "$E2E_TMP/words-range.png"
headless "$plotpad" $'log(x\n1 2\n' --syntax standard --output "$E2E_TMP/none.png"
expect_eq "plot, unreadable: status" "$RC" 1
expect_eq "plot, unreadable: dialogue" "$OUT" \
  "ENTER THE EQUATION: Bad input.Cannot read the function at column 6: \")\" expected."$'\n.'
check "plot, unreadable: no file" test ! -e "$E2E_TMP/none.png"

# --check: the same lines as for the same function in words.
headless "$calcpad" $'e^x\n5\n' --syntax standard --check --tool differentiator
expect_eq "--check, usual notation: status" "$RC" 0
usual_check=$OUT
headless "$calcpad" $'e^(\n5\n' --check --tool differentiator
check "--check: lines as in words" test "$usual_check" = "$OUT"
check "--check: a reference line" grep -q '^check: reference 148.41315910257' "$E2E_TMP/out"
headless "$calcpad" $'0\nx^2 + 1\n0\n1\n' --syntax standard --check --tool integrator
check "--check, integral in the usual notation: a reference" grep -q '^check: reference 1.333333333333333' "$E2E_TMP/out"

# A wrong name for the syntax.
headless "$calcpad" "" --syntax usual --tool differentiator
expect_eq "unknown syntax: status" "$RC" 2
expect_eq "unknown syntax: message" "$ERR" \
  "calcpad: unknown syntax 'usual': the syntaxes are words and standard (try 'calcpad --help')"$'\n.'

# Once through the menus: "Differentiation", then its entry.
start_xvfb
usual_calcpad=$E2E_TMP/calcpad-standard
printf '#!/bin/sh\nexec "%s" --syntax standard "$@"\n' "$calcpad" >"$usual_calcpad"
chmod +x "$usual_calcpad"
calc_tool "menus: derivative of sin(x)cos(x) at 0" "$usual_calcpad" 240 200 "$CALC_DIFFERENTIATOR" 150 \
  $'sin(x) cos(x)\n0\n' "$ask_point"$'\nFunct1ion is differentiable at 0\nValue of the derivative is: 1'
calc_tool "menus: area of x^3 over [-1, 1]" "$usual_calcpad" 240 250 "$CALC_INTEGRATOR" 150 \
  $'1\nx^3\n-1\n1\n' "$press$limits"$'Area between the limits -1 and 1 is 0.5\n'

# plotpad's window: the finished picture is the one --output wrote, and a zoom (the + key)
# shows the plot of the new range, as the function language draws it.
usual_plotpad=$E2E_TMP/plotpad-standard
printf '#!/bin/sh\nexec "%s" --syntax standard "$@"\n' "$plotpad" >"$usual_plotpad"
chmod +x "$usual_plotpad"
printf 'sin(x)^2 - 4x\n0 6.28\n' >"$E2E_TMP/plot.in"
plot_started window "$usual_plotpad" "$E2E_TMP/plot.in"
screenshot "$WID" "$E2E_TMP/window.png"
expect_eq "window: the picture --output wrote" "$(compare -metric AE "$E2E_TMP/window.png" "$E2E_TMP/usual.png" null: 2>&1)" 0
ranges() { grep -c '^plotpad: range ' "$E2E_TMP/err"; }
zoomed() { [ "$(ranges)" -ge 1 ]; }
press "$WID" plus
check "window: the zoom's range on standard error" wait_for zoomed
pointer_out "$WID"
check "window: the zoomed picture waits" in_wait "$WID"
screenshot "$WID" "$E2E_TMP/zoomed.png"
read -r a b <<<"$(sed -n 's/^plotpad: range //p' "$E2E_TMP/err" | tail -n1)"
printf '^2(sin(-4*^1(\n%s %s\n' "$a" "$b" | env -u DISPLAY "$plotpad" --output "$E2E_TMP/zoomed-words.png" >/dev/null
expect_eq "window: zoomed to $a $b as the words draw it" \
  "$(compare -metric AE "$E2E_TMP/zoomed.png" "$E2E_TMP/zoomed-words.png" null: 2>&1)" 0
check "window: a click ends it" click_to_end "$WID" 250 250
expect_eq "window: status" "$(wait_exit "$APP_PID")" 0
e2e_finish
