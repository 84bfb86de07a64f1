#!/usr/bin/env bash
# The progress line of a long scan in a real terminal (tmux, read back with capture-pane as
# a person would see it): plotpad and the integrator, answers typed and answers piped. The
# prompts stay on the screen while the line shows, the line is gone at the end, and the
# screen is then the one the program's own output makes; standard output is unchanged.
# The programs show the line at once (their PROGRESS_DELAY variables set to 0), and their
# work lasts about 5 s here: long enough to be seen on a machine several times faster.
# Usage: progress.sh PLOTPAD CALCPAD
source "$(dirname "$0")/lib.sh"
plotpad=$(realpath "$1")
calcpad=$(realpath "$2")
start_xvfb  # plotpad opens its window after the scan

# About 5 s or so each here on two cores: the integral 1e9 points, the plot 1e8 points of a
# function that swings at every point, so that its bounds spare none of them.
PLOT_FUNCTION='sin(^4(+cos(^4('
PLOT_RANGE='10 110'
PLOT_ANSWERS="$PLOT_FUNCTION"$'\n'"$PLOT_RANGE"$'\n'
INTEGRAL_ANSWERS=$'0\nsin(\n0\n100\n'
PROMPTS="ENTER THE EQUATION: Enter the range: "

start_terminal 100

# show COMMAND: the command in a fresh terminal window (stderr and, unless the command
# redirects them, stdin and stdout on the terminal), with the display and the progress
# line at once.
show() {
  term "$1" -e "DISPLAY=$DISPLAY" -e SDL_VIDEODRIVER=x11 -e PLOTPAD_PROGRESS_DELAY=0 -e CALCPAD_PROGRESS_DELAY=0
}
# wait_window: waits for plotpad's window (the scan is over) and prints its id.
wait_window() { find_window "" "$PLOT_TITLE"; }
PROGRESS='% done, .* points/s, .* left'

# during NAME PROMPT_LINES: the line shows, and every prompt line is still on the screen.
during() {
  if ! wait_screen "$PROGRESS"; then
    expect_eq "$1: the progress line shows" "$(screen)" "a line with \"% done\""
    return
  fi
  local shot
  shot=$(screen)
  while IFS= read -r line; do
    check "$1: \"$line\" on the screen with the progress line" grep -qxF -- "$line" <<<"$shot"
  done <<<"$2"
}

# --- plotpad -------------------------------------------------------------------------
# Answers piped: the cursor stands after the second prompt when the scan starts.
show "printf '%s' '$PLOT_ANSWERS' | '$plotpad'"
during "plotpad, piped" "${PROMPTS% }"
wid=$(wait_window) || e2e_die "plotpad opened no window; screen: $(screen)"
expect_eq "plotpad, piped: screen after the scan" "$(screen)" "${PROMPTS% }"
xdotool windowclose "$wid"
expect_eq "plotpad, piped: exit status" "$(term_status)" 0
expect_eq "plotpad, piped: screen at the end" "$(screen)" "${PROMPTS% }"

# Answers typed, each after its prompt.
show "'$plotpad'"
check "plotpad, typed: first prompt" wait_screen '^ENTER THE EQUATION:'
tmx send-keys -t e2e:run -l "$PLOT_FUNCTION"
tmx send-keys -t e2e:run Enter
check "plotpad, typed: second prompt" wait_screen '^Enter the range:'
tmx send-keys -t e2e:run "$PLOT_RANGE" Enter
typed="ENTER THE EQUATION: $PLOT_FUNCTION"$'\n'"Enter the range: $PLOT_RANGE"
during "plotpad, typed" "$typed"
wid=$(wait_window) || e2e_die "plotpad opened no window; screen: $(screen)"
expect_eq "plotpad, typed: screen after the scan" "$(screen)" "$typed"
xdotool windowclose "$wid"
expect_eq "plotpad, typed: exit status" "$(term_status)" 0

# --- the integrator ------------------------------------------------------------------
# What it writes with no terminal anywhere: the output every run below must show.
printf '%s' "$INTEGRAL_ANSWERS" | "$calcpad" --tool integrator >"$E2E_TMP/plain.out" 2>"$E2E_TMP/plain.err"
expect_eq "integrator without a terminal: nothing on standard error" "$(cat "$E2E_TMP/plain.err")" ""
result=$(tail -n1 "$E2E_TMP/plain.out")
check "integrator without a terminal: a result" grep -q '^Definite integral between the limits 0 and 100 is ' <<<"$result"

# Answers piped, the output on the terminal: the screen is the output, nothing else.
printf '%s' "$INTEGRAL_ANSWERS" >"$E2E_TMP/answers"
show "'$calcpad' --tool integrator <'$E2E_TMP/answers'"
during "integrator, piped" "$(sed -n 1,4p "$E2E_TMP/plain.out")"
expect_eq "integrator, piped: exit status" "$(term_status)" 0
expect_eq "integrator, piped: screen at the end" "$(screen)" "$(cat "$E2E_TMP/plain.out")"

# Standard output to a file, the line on the terminal: the same bytes as with no terminal.
show "'$calcpad' --tool integrator <'$E2E_TMP/answers' >'$E2E_TMP/tty.out'"
check "integrator, output to a file: the line shows" wait_screen "$PROGRESS"
expect_eq "integrator, output to a file: exit status" "$(term_status)" 0
check "integrator, output to a file: standard output unchanged" cmp -s "$E2E_TMP/plain.out" "$E2E_TMP/tty.out"
expect_eq "integrator, output to a file: the line is erased" "$(screen)" ""

# Answers typed, each after its prompt.
show "'$calcpad' --tool integrator"
check "integrator, typed: choice prompt" wait_screen '^Press 1 '
tmx send-keys -t e2e:run 0 Enter
check "integrator, typed: function prompt" wait_screen '^ENTER THE FUNCTION:'
tmx send-keys -t e2e:run 'sin(' Enter
check "integrator, typed: lower limit prompt" wait_screen '^Specify the lower limit'
tmx send-keys -t e2e:run 0 Enter
check "integrator, typed: upper limit prompt" wait_screen '^Specify the upper limit'
tmx send-keys -t e2e:run 100 Enter
typed="$(sed -n 1,2p "$E2E_TMP/plain.out")
0
ENTER THE FUNCTION:sin(
Specify the lower limit
0
Specify the upper limit
100"
during "integrator, typed" "$typed"
expect_eq "integrator, typed: exit status" "$(term_status)" 0
expect_eq "integrator, typed: screen at the end" "$(screen)" "$typed
$result"

e2e_finish
