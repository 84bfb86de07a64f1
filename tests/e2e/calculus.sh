#!/usr/bin/env bash
# The differentiator and the integrator reached as a user reaches them: calcpad's main
# menu, "Differentiation" or "Integrator", then the tool's entry; the answers come from a
# file. Checks the exact console text, that nothing reaches standard error (it is not a
# terminal here) but the note on a function with characters outside the language, and the
# exit status.
source "$(dirname "$0")/lib.sh"
calcpad=$1
start_xvfb

# tool NAME MENU_Y SUB_MENU ANSWERS WANT [WANT_ERR]: the tool behind the main menu entry at
# (240, MENU_Y) and its sub-menu's first entry, taking the answers (status 0); refused NAME
# MENU_Y SUB_MENU ANSWERS WANT: the same, refusing them (status 1).
tool() { calc_tool "$1" "$calcpad" 240 "$2" "$3" 150 "$4" "$5" "${6:-}"; }
refused() { calc_tool "$1" "$calcpad" 240 "$2" "$3" 150 "$4" "$5" "" 1; }
note="calcpad: note: characters outside the function language: \"x\" \"^\". It has no letter for the variable: x is ^1(, x squared ^2(; see calcpad --help. To type x^2 or sin(x) as usual, start calcpad --syntax standard."

ask_point="ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
tool "derivative of sin( at 0" 200 "$CALC_DIFFERENTIATOR" $'sin(\n0\n' \
  "$ask_point"$'\nFunct1ion is differentiable at 0\nValue of the derivative is: 1'
tool "derivative of mod( at 0" 200 "$CALC_DIFFERENTIATOR" $'mod(\n0\n' "$ask_point"$'\nFunct1ion is not differentiable at 0'
refused "derivative outside the domain" 200 "$CALC_DIFFERENTIATOR" $'log(\n-1\n' "$ask_point"$'\nBad input.Point not in domain. '

press=$'Press 0 to find the integral of a function in a given range:\nPress 1 to find the area of a function in a given range:\n'
limits=$'ENTER THE FUNCTION:Specify the lower limit\nSpecify the upper limit\n'
tool "integral of x over [0, 1]" 250 "$CALC_INTEGRATOR" $'0\n^1(\n0\n1\n' \
  "$press$limits"$'Definite integral between the limits 0 and 1 is 0.5\n'
tool "area of x over [1, -1]" 250 "$CALC_INTEGRATOR" $'1\n^1(\n1\n-1\n' \
  "$press$limits"$'Area between the limits 1 and -1 is 1\n'
refused "integral outside the domain" 250 "$CALC_INTEGRATOR" $'0\nlog(\n-1\n1\n' \
  "$press${limits}Bad input.Please check the domain! "
refused "choice 2" 250 "$CALC_INTEGRATOR" $'2\n' "${press}Bad input.Expected 0 or 1 for the choice."$'\n'
# x^2 is read as the language reads it (its last digit, 2), with the note.
tool "derivative of x^2 at 2" 200 "$CALC_DIFFERENTIATOR" $'x^2\n2\n' \
  "$ask_point"$'\nFunct1ion is differentiable at 2\nValue of the derivative is: 0' "$note"
tool "integral of x^2 over [0, 1]" 250 "$CALC_INTEGRATOR" $'0\nx^2\n0\n1\n' \
  "$press$limits"$'Definite integral between the limits 0 and 1 is 2\n' "$note"
e2e_finish
