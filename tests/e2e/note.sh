#!/usr/bin/env bash
# The note on a function with characters outside the language, as a person sees it in a real
# terminal (tmux, read back with capture-pane): the answers typed at the prompts, the note on
# a line of its own after the typed function and before the next prompt, and the rest of the
# dialogue as without it.
# Usage: note.sh CALCPAD PLOTPAD
source "$(dirname "$0")/lib.sh"
calcpad=$(realpath "$1")
plotpad=$(realpath "$2")

# A terminal wide enough for the note on one line.
start_terminal 300

# noterm COMMAND: the command in a fresh terminal window, with no display.
noterm() { term "unset DISPLAY WAYLAND_DISPLAY; $1"; }
# type_at ERE TEXT: waits for a prompt, then types TEXT and Enter.
type_at() {
  check "prompt /$1/" wait_screen "$1"
  tmx send-keys -t e2e:run -l "$2"
  tmx send-keys -t e2e:run Enter
}
note() {
  printf '%s: note: characters outside the function language: %s. It has no letter for the variable: x is ^1(, x squared ^2(; see %s --help.' \
    "$1" "$2" "$1"
  case $2 in *'"x"'* | *'")"'*) printf ' To type x^2 or sin(x) as usual, start %s --syntax standard.' "$1" ;; esac
}

noterm "'$calcpad' --tool differentiator"
type_at '^ENTER THE FUNCTION:' 'x^2'
type_at '^Enter the point' 2
expect_eq "differentiator, x^2: exit status" "$(term_status)" 0
expect_eq "differentiator, x^2: the screen" "$(screen)" "ENTER THE FUNCTION: x^2
$(note calcpad '"x" "^"')
Enter the point at which derivative is to be computed: 2

Funct1ion is differentiable at 2
Value of the derivative is: 0"

noterm "'$calcpad' --tool integrator"
type_at '^Press 1 ' 1
type_at '^ENTER THE FUNCTION:' 'mod(X'
type_at '^Specify the lower limit' 0
type_at '^Specify the upper limit' 0.001
expect_eq "integrator, mod(X: exit status" "$(term_status)" 0
expect_eq "integrator, mod(X: the screen" "$(screen)" "Press 0 to find the integral of a function in a given range:
Press 1 to find the area of a function in a given range:
1
ENTER THE FUNCTION:mod(X
$(note calcpad '"X"')
Specify the lower limit
0
Specify the upper limit
0.001
Area between the limits 0 and 0.001 is nan"

# Without a display plotpad asks nothing unless it writes a file.
noterm "'$plotpad' --output '$E2E_TMP/x2.png'"
type_at '^ENTER THE EQUATION:' 'x^2'
type_at '^Enter the range:' '0 1'
expect_eq "plotpad --output, x^2: exit status" "$(term_status)" 0
expect_eq "plotpad --output, x^2: the screen" "$(screen)" "ENTER THE EQUATION: x^2
$(note plotpad '"x" "^"')
Enter the range: 0 1"
check "plotpad --output, x^2: the picture written" test -s "$E2E_TMP/x2.png"
e2e_finish
