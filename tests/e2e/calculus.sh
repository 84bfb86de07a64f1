#!/usr/bin/env bash
# The differentiator and the integrator reached as a user reaches them: calcpad's main
# menu, "Differentiation" or "Integrator", then the tool's entry; the answers come from a
# file. Checks the exact console text, that nothing reaches standard error (it is not a
# terminal here), and the exit status.
source "$(dirname "$0")/lib.sh"
calcpad=$1
start_xvfb

RED=FF0000 PURPLE=660066 ORANGE=FFA500

# main_menu_window: waits for calcpad's window to show the main menu; sets WID.
main_menu_window() {
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    WID=$(find_window "$APP_PID" CALCULATOR 5) && wait_pixel "$WID" 5 5 "$RED" 2 2>/dev/null && return 0
  done
  return 1
}

# tool NAME MENU_Y COLOUR ANSWERS WANT: runs calcpad with ANSWERS as its standard input,
# clicks the main menu entry at (240, MENU_Y) until the sub-menu of that colour shows, then
# the tool's entry at (240, 150), and checks what the tool wrote.
tool() {
  local name=$1 menu_y=$2 colour=$3 answers=$4 want=$5 n status
  printf '%s' "$answers" >"$E2E_TMP/answers"
  launch "$calcpad" "$E2E_TMP/answers"
  check "$name: main menu" main_menu_window
  check "$name: sub-menu" click_until "$WID" 240 "$menu_y" 5 5 "$colour" 10
  # The entry closes the window and the tool runs; click again if the first click came
  # before the sub-menu waited for it.
  for n in $(seq 10); do
    click "$WID" 240 150 2>/dev/null
    for _ in $(seq 20); do kill -0 "$APP_PID" 2>/dev/null || break 2; sleep 0.05; done
  done
  status=$(wait_exit "$APP_PID" 60)
  APP_PID=
  expect_eq "$name: exit status" "$status" 0
  expect_eq "$name: output" "$(cat "$E2E_TMP/out"; echo .)" "$want."
  expect_eq "$name: standard error" "$(cat "$E2E_TMP/err")" ""
}

ask_point="ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
tool "derivative of sin( at 0" 200 "$PURPLE" $'sin(\n0\n' \
  "$ask_point"$'\nFunct1ion is differentiable at 0\nValue of the derivative is: 1'
tool "derivative of mod( at 0" 200 "$PURPLE" $'mod(\n0\n' "$ask_point"$'\nFunct1ion is not differentiable at 0'
tool "derivative outside the domain" 200 "$PURPLE" $'log(\n-1\n' "$ask_point"$'\nBad input.Point not in domain. '

press=$'Press 0 to find the integral of a function in a given range:\nPress 1 to find the area of a function in a given range:\n'
limits=$'ENTER THE FUNCTION:Specify the lower limit\nSpecify the upper limit\n'
tool "integral of x over [0, 1]" 250 "$ORANGE" $'0\n^1(\n0\n1\n' \
  "$press$limits"$'Definite integral between the limits 0 and 1 is 0.5\n'
tool "area of x over [1, -1]" 250 "$ORANGE" $'1\n^1(\n1\n-1\n' \
  "$press$limits"$'Area between the limits 1 and -1 is 1\n'
tool "integral outside the domain" 250 "$ORANGE" $'0\nlog(\n-1\n1\n' \
  "$press${limits}Bad input.Please check the domain! "
tool "choice 2" 250 "$ORANGE" $'2\n' "$press"
e2e_finish
