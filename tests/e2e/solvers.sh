#!/usr/bin/env bash
# The equation solvers reached as a user reaches them: calcpad's main menu, "Equation
# solver", then a solver's entry; the answers come from a file. Checks the exact console
# text and the exit status.
source "$(dirname "$0")/lib.sh"
calcpad=$1
start_xvfb

# main_menu_window: waits for calcpad's window to show the main menu; sets WID. The window
# is looked up again while it does not, in case the one first found was replaced.
main_menu_window() {
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    WID=$(find_window "$APP_PID" CALCULATOR 5) && wait_shows "$WID" "$CALC_MAIN_MENU" 2 2>/dev/null && return 0
  done
  return 1
}

# solve NAME ENTRY_Y ANSWERS WANT: runs calcpad with ANSWERS as its standard input, clicks
# "Equation solver" and then the entry at (240, ENTRY_Y), and checks what it wrote.
solve() {
  local name=$1 entry_y=$2 answers=$3 want=$4 n status
  printf '%s' "$answers" >"$E2E_TMP/answers"
  launch "$calcpad" "$E2E_TMP/answers"
  check "$name: main menu" main_menu_window
  # The "Equation solver" band is only rows 296..304.
  check "$name: equation solver menu" click_shows "$WID" 200 300 "$CALC_EQNSOLVER"
  # The entry closes the window and the tool runs on the answers; click again if the
  # first click came before the menu waited for it.
  for n in $(seq 10); do
    click "$WID" 240 "$entry_y" 2>/dev/null
    for _ in $(seq 20); do kill -0 "$APP_PID" 2>/dev/null || break 2; sleep 0.05; done
  done
  status=$(wait_exit "$APP_PID" 20)
  APP_PID=
  expect_eq "$name: exit status" "$status" 0
  expect_eq "$name: output" "$(cat "$E2E_TMP/out"; echo .)" "$want."
}

quad_ask_a=$'For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\n'
quad_ask_bc=$'Enter the value of b:\nEnter the value of c:\n'
solve "quadratic, a restart" 150 $'0\ny\n1\n-3\n2\n' \
  "$quad_ask_a"$'PLEASE enter a non - zero value of a!!!\nDo you want to try again ?(y/n)\n'"$quad_ask_a$quad_ask_bc"$'\nROOTS ARE REAL AND DIFFERENT.\nRoot 1 = 2\nRoot 2 = 1\n'
solve "quadratic, complex roots" 150 $'-1\n2\n-5\n' \
  "$quad_ask_a$quad_ask_bc"$'\nROOTS ARE COMPLEX AND DIFFERENT\nRoot 1 = 1 + -2 i\nRoot 2 = 1 - -2 i\n'

cubic_ask=$'ENTER a (NON-ZERO!!): \nENTER b: \nENTER c: \nENTER d: \n'
solve "cubic, three roots" 200 $'-1\n0\n7\n-6\n' "${cubic_ask}THREE REAL ROOTS: 2,1,-3"
solve "cubic, far root" 200 $'1 0 0 -1e30\n' "${cubic_ask}ONLY ONE REAL ROOT: 1e+10"
solve "cubic, zero a" 200 $'0\n' $'ENTER a (NON-ZERO!!): \nBad input.Expected a non-zero number for a.\n'
e2e_finish
