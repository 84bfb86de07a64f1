#!/usr/bin/env bash
# The dialogues in a real terminal (tmux, read back with capture-pane as a person sees it):
# answers typed and edited with the arrow keys, Home, End, Delete, Backspace and the Ctrl
# keys; Up and Down recalling the answers to the same question, in the run and across runs,
# from each program's own history file; a history that cannot be written; a prompt wider
# than the terminal; Ctrl-C while an answer is typed; and the last line break: the output
# on a terminal ends its line, piped it is as ever.
# Keys are typed once the program reads them: the prompt is on the screen and the line
# editor has the terminal (its canonical mode off), so no key can meet the terminal's own
# line editing first, however slow the machine.
# Usage: terminal.sh CALCPAD PLOTPAD
source "$(dirname "$0")/lib.sh"
calcpad=$(realpath "$1")
plotpad=$(realpath "$2")
cd "$E2E_TMP" || e2e_die "no temporary folder"

home=$E2E_TMP/home
mkdir -p "$home"
state=$home/.local/state

start_terminal 100

# run COMMAND: the command in a fresh terminal window, with a home of the test's own and no
# XDG_STATE_HOME, then "END" on the line where it leaves the cursor; the command's status
# is the window's.
run() {
  term "env -u XDG_STATE_HOME HOME='$home' $1; s=\$?; printf END; (exit \$s)" "${@:2}"
  TTY=$(wait_for_tty) || e2e_die "no terminal for: $1"
}
wait_for_tty() {
  local t
  wait_for test -n "$(tmx display-message -p -t e2e:run '#{pane_tty}' 2>/dev/null)" || return 1
  t=$(tmx display-message -p -t e2e:run '#{pane_tty}')
  echo "$t"
}
# last_line: the screen's last line that is not blank.
last_line() { screen | tail -n 1; }
last_is() { [ "$(last_line)" = "$1" ]; }
# editing: the line editor has the terminal (it reads key by key, not lines).
editing() { stty -F "$TTY" -a 2>/dev/null | grep -qw -- -icanon; }
# ask PROMPT: waits until PROMPT (without trailing blanks) is the last line and the editor
# reads; fails at once if the command ended meanwhile.
ask() { wait_for asked_or_ended "$1" && last_is "$1" && editing; }
asked_or_ended() { { last_is "$1" && editing; } || [ -s "$E2E_TMP/status" ]; }
# keys KEY...: tmux key names (Enter, Left, C-a, ...); type TEXT: the text as typed.
keys() { tmx send-keys -t e2e:run "$@"; }
type_text() { tmx send-keys -t e2e:run -l -- "$1"; }
# ended: the command's status (the exit status file), once the screen shows END.
ended() { wait_screen 'END$' >/dev/null; term_status; }

F="ENTER THE FUNCTION:"
P="Enter the point at which derivative is to be computed:"

# --- Editing ---------------------------------------------------------------------------
run "'$calcpad' --tool differentiator"
check "editing: the function's prompt" ask "$F"
type_text "cos("
keys C-a
type_text "sin("
keys C-e
type_text "zz"
keys BSpace BSpace Left Left Left Left DC DC DC DC End Enter  # sin(cos(zz -> sin(
check "editing: the point's prompt" ask "$P"
type_text "99"
keys C-u
type_text "123"
keys Home
type_text "0"
keys C-k Right Left Enter  # 99 -> (Ctrl-U) -> 123 -> 0123 -> (Ctrl-K after 0) -> 0
expect_eq "editing: exit status" "$(ended)" 0
expect_eq "editing: the screen, the last line ended" "$(screen)" "$F sin(
$P 0

Funct1ion is differentiable at 0
Value of the derivative is: 1
END"
expect_eq "editing: the answers kept" "$(cat "$state/calcpad/history" 2>&1)" "$F	sin(
$P	0"

# --- Up and Down, per question, across runs ---------------------------------------------
run "'$calcpad' --tool differentiator --repeat"
check "recall: the function's prompt" ask "$F"
keys Up Enter  # the function of the earlier run
check "recall: the point's prompt" ask "$P"
keys Up Enter  # the point of the earlier run, not the function
check "recall: the next dialogue" ask "$F"
type_text "mod("
keys Enter
check "recall: the point again" ask "$P"
keys Up Enter
check "recall: a third dialogue" ask "$F"
keys Up Up Down Enter  # mod(, then sin(, then back to mod(
check "recall: its point" ask "$P"
type_text "1"
keys Enter
check "recall: the fourth dialogue" ask "$F"
keys C-d  # the end of input where a dialogue begins: the run ends, nothing refused
expect_eq "recall: exit status" "$(ended)" 0
expect_eq "recall: the screen" "$(screen)" "$F sin(
$P 0

Funct1ion is differentiable at 0
Value of the derivative is: 1
$F mod(
$P 0

Funct1ion is not differentiable at 0
$F mod(
$P 1

Funct1ion is differentiable at 1
Value of the derivative is: 1
$F
END"
expect_eq "recall: each function kept once, oldest first" "$(grep "^$F	" "$state/calcpad/history" | cut -f2 | tr '\n' ' ')" "sin( mod( "
expect_eq "recall: the points kept" "$(grep "^$P	" "$state/calcpad/history" | cut -f2 | tr '\n' ' ')" "0 1 "

# The integrator's function prompt is the same question; its limits are questions of their own.
run "'$calcpad' --tool integrator"
check "integrator: the choice" ask "Press 1 to find the area of a function in a given range:"
keys Up  # nothing was answered here before: the line stays empty
type_text "0"
keys Enter
check "integrator: the function" ask "$F"
keys Up Enter
check "integrator: the lower limit" ask "Specify the lower limit"
keys Up  # no earlier lower limit
type_text "0"
keys Enter
check "integrator: the upper limit" ask "Specify the upper limit"
type_text "0.001"
keys Enter
expect_eq "integrator: exit status" "$(ended)" 0
expect_eq "integrator: the screen" "$(screen)" "Press 0 to find the integral of a function in a given range:
Press 1 to find the area of a function in a given range:
0
ENTER THE FUNCTION:mod(
Specify the lower limit
0
Specify the upper limit
0.001
Definite integral between the limits 0 and 0.001 is 0
END"

# plotpad keeps its own history: nothing of calcpad's is recalled, and its answers go to its file.
before=$(cat "$state/calcpad/history")
run "'$plotpad' --output '$E2E_TMP/plot.png'"
check "plotpad: the function's prompt" ask "ENTER THE EQUATION:"
keys Up  # calcpad's functions are not plotpad's
type_text "sin("
keys Enter
check "plotpad: the range's prompt" ask "Enter the range:"
type_text "0 1"
keys Enter
expect_eq "plotpad: exit status" "$(ended)" 0
expect_eq "plotpad: the screen" "$(screen)" "ENTER THE EQUATION: sin(
Enter the range: 0 1
END"
check "plotpad: the picture" test -s "$E2E_TMP/plot.png"
expect_eq "plotpad: its own history" "$(cat "$state/plotpad/history" 2>&1)" "ENTER THE EQUATION:	sin(
Enter the range:	0 1"
expect_eq "plotpad: calcpad's history untouched" "$(cat "$state/calcpad/history")" "$before"

# $XDG_STATE_HOME holds the history when it is set; one that cannot be written is told once
# on standard error, and the session goes on.
run "XDG_STATE_HOME='$E2E_TMP/xdg' '$calcpad' --tool quadratic"
for answer in a=1 b=-3 c=2; do
  check "XDG_STATE_HOME: ${answer%=*} asked" ask "Enter the value of ${answer%=*}:"
  type_text "${answer#*=}"
  keys Enter
done
expect_eq "XDG_STATE_HOME: exit status" "$(ended)" 0
expect_eq "XDG_STATE_HOME: the history there" "$(cut -f2 "$E2E_TMP/xdg/calcpad/history" | tr '\n' ' ')" "1 -3 2 "
: >"$E2E_TMP/not-a-folder"
run "XDG_STATE_HOME='$E2E_TMP/not-a-folder' '$calcpad' --tool differentiator 2>'$E2E_TMP/err'"
check "unwritable history: the function's prompt" ask "$F"
type_text "sin("
keys Enter
check "unwritable history: the point's prompt" ask "$P"
type_text "0"
keys Enter
expect_eq "unwritable history: exit status" "$(ended)" 0
expect_eq "unwritable history: the screen" "$(screen)" "$F sin(
$P 0

Funct1ion is differentiable at 0
Value of the derivative is: 1
END"
expect_eq "unwritable history: told once" "$(cat "$E2E_TMP/err")" \
  "calcpad: the answers typed will not be remembered: cannot make $E2E_TMP/not-a-folder/calcpad: Not a directory"

# --- A prompt wider than the terminal ------------------------------------------------------
# The point's prompt takes two rows of a terminal 40 wide; edited, it stays on the screen once.
run "'$calcpad' --tool differentiator"
tmx resize-window -t e2e:run -x 40 -y 24
check "narrow: the function's prompt" ask "$F"
type_text "sin("
keys Enter
check "narrow: the point's prompt, its end on the second row" ask "${P:40}"
type_text "12"
keys Left BSpace End Enter  # 12 -> 2
expect_eq "narrow: exit status" "$(ended)" 0
expect_eq "narrow: the screen" "$(screen)" "$F sin(
${P:0:40}
${P:40} 2

Funct1ion is differentiable at 2
Value of the derivative is: -0.416147
END"
tmx resize-window -t e2e:run -x 100 -y 24

# --- Ctrl-C while an answer is typed: the program ends by the signal, the terminal restored ---
term "trap : INT; env -u XDG_STATE_HOME HOME='$home' '$calcpad' --tool differentiator; echo \"status \$?\"; stty -a | grep -ow -- '-\\?icanon'"
TTY=$(wait_for_tty) || e2e_die "no terminal"
check "Ctrl-C: the function's prompt" ask "$F"
type_text "sin("
keys C-c
check "Ctrl-C: the status of a program ended by SIGINT" wait_screen "^$F sin\\(status 130\$"
check "Ctrl-C: the terminal's own line editing is back" wait_screen '^icanon$'

# --- The last line break --------------------------------------------------------------------
# Answers piped, the output on the terminal: the last line ends; through a pipe it does not.
printf 'sin(\n0\n' >"$E2E_TMP/answers"
run "'$calcpad' --tool differentiator <'$E2E_TMP/answers'"
expect_eq "piped answers: exit status" "$(ended)" 0
expect_eq "piped answers: the last line ends on the terminal" "$(screen)" "$F $P
Funct1ion is differentiable at 0
Value of the derivative is: 1
END"
run "'$calcpad' --tool differentiator <'$E2E_TMP/answers' | cat"
expect_eq "piped output: exit status" "$(ended)" 0
expect_eq "piped output: as the program writes it" "$(screen)" "$F $P
Funct1ion is differentiable at 0
Value of the derivative is: 1END"
printf 'log(\n-1\n' >"$E2E_TMP/answers"
run "'$calcpad' --tool differentiator <'$E2E_TMP/answers'"
expect_eq "a refusal: exit status" "$(ended)" 1
expect_eq "a refusal: its line ends on the terminal" "$(screen | tail -n 2)" "Bad input.Point not in domain.
END"

e2e_finish
