#!/usr/bin/env bash
# The equation solvers reached as a user reaches them: calcpad's main menu, "Equation
# solver", then a solver's entry; the answers come from a file. Checks the exact console
# text and the exit status.
source "$(dirname "$0")/lib.sh"
calcpad=$1
start_xvfb

# solve NAME ENTRY_Y ANSWERS WANT [STATUS]: the solver behind "Equation solver" (its band is
# only rows 296..304) and the entry at (240, ENTRY_Y); STATUS 1 for answers it refuses.
solve() { calc_tool "$1" "$calcpad" 200 300 "$CALC_EQNSOLVER" "$2" "$3" "$4" "" "${5:-0}"; }

quad_ask_a=$'For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\n'
quad_ask_bc=$'Enter the value of b:\nEnter the value of c:\n'
solve "quadratic, a restart" 150 $'0\ny\n1\n-3\n2\n' \
  "$quad_ask_a"$'PLEASE enter a non - zero value of a!!!\nDo you want to try again ?(y/n)\n'"$quad_ask_a$quad_ask_bc"$'\nROOTS ARE REAL AND DIFFERENT.\nRoot 1 = 2\nRoot 2 = 1\n'
solve "quadratic, complex roots" 150 $'-1\n2\n-5\n' \
  "$quad_ask_a$quad_ask_bc"$'\nROOTS ARE COMPLEX AND DIFFERENT\nRoot 1 = 1 + -2 i\nRoot 2 = 1 - -2 i\n'

cubic_ask=$'ENTER a (NON-ZERO!!): \nENTER b: \nENTER c: \nENTER d: \n'
solve "cubic, three roots" 200 $'-1\n0\n7\n-6\n' "${cubic_ask}THREE REAL ROOTS: 2,1,-3"
solve "cubic, far root" 200 $'1 0 0 -1e30\n' "${cubic_ask}ONLY ONE REAL ROOT: 1e+10"
solve "cubic, zero a" 200 $'0\n' $'ENTER a (NON-ZERO!!): \nBad input.Expected a non-zero number for a.\n' 1
e2e_finish
