#!/usr/bin/env bash
# The check that runs by default, end to end: where it proves the printed answer wrong, one
# line on standard error, through the menus and with --tool; standard output and the exit
# status the tool's own; nothing for a right answer; --no-check silent; and --check's lines
# after the tool's own output.
source "$(dirname "$0")/lib.sh"
calcpad=$1
start_xvfb

ask_point="ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
wrong=$'\nFunct1ion is not differentiable at 5'
alarm='calcpad: the derivative at 5 is 148.413, not "not differentiable" (calcpad --check explains)'
# Through the menus: "Differentiation", then its entry.
calc_tool "menus: a wrong answer named" "$calcpad" 240 200 "$CALC_DIFFERENTIATOR" 150 $'e^(\n5\n' \
  "$ask_point$wrong" "$alarm"
calc_tool "menus: a right answer, nothing" "$calcpad" 240 200 "$CALC_DIFFERENTIATOR" 150 $'e^(\n1\n' \
  "$ask_point"$'\nFunct1ion is differentiable at 1\nValue of the derivative is: 2.71828'

# run ARGS...: calcpad with the differentiator's answers e^( and 5; its output, standard
# error and exit status in out, err and rc.
run() {
  printf 'e^(\n5\n' | "$calcpad" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  echo $? >"$E2E_TMP/rc"
}
run --tool differentiator
expect_eq "--tool: standard output" "$(cat "$E2E_TMP/out")" "$ask_point$wrong"
expect_eq "--tool: standard error" "$(cat "$E2E_TMP/err")" "$alarm"
expect_eq "--tool: exit status" "$(cat "$E2E_TMP/rc")" 0
run --tool differentiator --no-check
expect_eq "--no-check: standard output" "$(cat "$E2E_TMP/out")" "$ask_point$wrong"
expect_eq "--no-check: standard error" "$(cat "$E2E_TMP/err")" ""
expect_eq "--no-check: exit status" "$(cat "$E2E_TMP/rc")" 0
run --tool differentiator --check
expect_eq "--check: the tool's output first" "$(head -c ${#ask_point} "$E2E_TMP/out")" "$ask_point"
expect_eq "--check: the reference" "$(grep '^check: reference' "$E2E_TMP/out")" "check: reference 148.4131591025766"
expect_eq "--check: standard error" "$(cat "$E2E_TMP/err")" ""
# The solvers and the integrator speak too.
printf '1\n-1e8\n1\n' | "$calcpad" --tool quadratic >/dev/null 2>"$E2E_TMP/err"
expect_eq "quadratic: the roots named" "$(cat "$E2E_TMP/err")" \
  'calcpad: the roots are 1e-08 and 1e+08, not 1e+08 and 7.45058e-09 (calcpad --check explains)'
printf '0\ntan(\n0\n3\n' | "$calcpad" --tool integrator >/dev/null 2>"$E2E_TMP/err"
expect_eq "integrator: a divergent integral named" "$(cat "$E2E_TMP/err")" \
  'calcpad: there is no integral from 0 to 3, not 2.83077 (calcpad --check explains)'
e2e_finish
