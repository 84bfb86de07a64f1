#!/usr/bin/env bash
# The progress line in a narrow terminal (tmux, 30 columns, read back with capture-pane as a
# person would see it), across resizes, and ended by SIGTERM and by Ctrl-C in the middle of
# a scan: the line never wraps, no drawing leaves a line behind, and a signal erases the
# line before the program ends with the signal's usual status. plotpad --output scans as
# the window does, with no display. The scan is one that lasts minutes here, so that it is
# still running on a machine many times faster; each run is ended by the signal. Then the
# integrator, its walk shared by every core, ended by Ctrl-C the same way.
# Usage: progress_terminal.sh PLOTPAD CALCPAD
source "$(dirname "$0")/lib.sh"
plotpad=$(realpath "$1")
calcpad=$(realpath "$2")
cd "$E2E_TMP" || e2e_die "no temporary folder"

PROMPTS="ENTER THE EQUATION: Enter the range: "
# 2e10 points of a function that swings at every point: its bounds spare none of them.
printf 'sin(^4(+cos(^4(\n1000 21000\n' >"$E2E_TMP/answers"

start_terminal 30

# run: plotpad --output with the answers piped, in a fresh terminal window 30 columns wide.
# Its process id goes to $E2E_TMP/pid, its exit status to $E2E_TMP/status: the shell around
# it catches SIGINT (a caught signal is the default again in the program it starts), so it
# lives on to write the status of a program ended by Ctrl-C.
# run_program PROGRAM ARGUMENTS ANSWERS: the same for any program, its arguments a string
# for sh.
run() { run_program "$plotpad" "--output \"$E2E_TMP/plot.png\"" "$E2E_TMP/answers"; }
run_program() {
  tmx kill-window -t e2e:run 2>/dev/null
  rm -f "$E2E_TMP/status" "$E2E_TMP/pid"
  tmx new-window -d -t e2e -n run -e PLOTPAD_PROGRESS_DELAY=0 -e CALCPAD_PROGRESS_DELAY=0 \
    "trap : INT; sh -c 'echo \$\$ >\"$E2E_TMP/pid.tmp\" && mv \"$E2E_TMP/pid.tmp\" \"$E2E_TMP/pid\" && exec \"\$0\" $2 <\"$3\"' '$1'; echo \$? >'$E2E_TMP/status.tmp' && mv '$E2E_TMP/status.tmp' '$E2E_TMP/status'"
  tmx resize-window -t e2e:run -x 30 -y 24
}
# rows WIDTH TEXT: the rows TEXT takes in a terminal WIDTH columns wide, trailing blanks cut.
rows() { printf '%s' "$2" | fold -w "$1" | sed 's/ *$//'; }
SHORT='^ *[0-9]+\.[0-9]% done, [0-9][0-9 hmins]* left$'
FULL='^ *[0-9]+\.[0-9]% done, [0-9.]+ million points/s, [0-9][0-9 hmins]* left$'
# shows WIDTH FORM: the screen is the prompts, as wide as the terminal makes them, and one
# row below them holding the whole line in that form (an extended regular expression).
# Sets SHOWN to the line.
# Blank rows do not count: a terminal that rewraps its rows on a resize may leave the cursor
# on a row of its own.
shows_line() {
  local shot
  shot=$(screen | grep -v '^$')
  [ "$(head -n -1 <<<"$shot")" = "$(rows "$1" "$PROMPTS")" ] || return 1
  SHOWN=$(tail -n 1 <<<"$shot")
  grep -qE "$2" <<<"$SHOWN"
}

# --- 30 columns, then wider, then narrower than the line; ended by SIGTERM ----------------
run
wait_for test -s "$E2E_TMP/pid" || e2e_die "plotpad did not start"
pid=$(cat "$E2E_TMP/pid")
# Several drawings, each the whole line on one row of the prompts' screen: a line that
# wrapped, or one left behind by an earlier drawing, shows as another row.
seen=()
new_drawing() {
  shows_line 30 "$SHORT" || return 1
  local percent=${SHOWN%%%*}
  [[ " ${seen[*]} " != *" ${percent// /} "* ]] || return 1
  seen+=("${percent// /}")
}
for n in 1 2 3; do
  if ! wait_for new_drawing; then
    expect_eq "30 columns: drawing $n, the prompts and one line" "$(screen)" "(the prompts, and one line in the short form)"
    break
  fi
done
expect_eq "30 columns: three drawings seen" "${#seen[@]}" 3
tmx resize-window -t e2e:run -x 100
check "100 columns: the whole line" wait_for shows_line 100 "$FULL"
tmx resize-window -t e2e:run -x 40  # narrower than the line drawn: the terminal rewraps it
check "40 columns: the short line, and nothing left of the long one" wait_for shows_line 40 "$SHORT"
kill -TERM "$pid"
expect_eq "SIGTERM: the status of a program ended by it" "$(term_status)" 143
# The shell around the program says "Terminated" where the program left the cursor.
expect_eq "SIGTERM: the line erased" "$(screen | sed 's/ *Terminated$//' | grep -v '^$')" "$(rows 40 "$PROMPTS")"
check "SIGTERM: no picture" test ! -e "$E2E_TMP/plot.png"

# --- Ctrl-C -------------------------------------------------------------------------------
run
check "Ctrl-C: the line shows" wait_for shows_line 30 "$SHORT"
tmx send-keys -t e2e:run C-c
expect_eq "Ctrl-C: the status of a program ended by SIGINT" "$(term_status)" 130
# The terminal echoes ^C where the program left the cursor, after the prompts, as for any
# program; nothing of the line is left.
expect_eq "Ctrl-C: the line erased" "$(screen)" "$(rows 30 "$PROMPTS^C")"
check "Ctrl-C: no picture" test ! -e "$E2E_TMP/plot.png"

# --- The integrator: Ctrl-C in the middle of its walk -------------------------------------
# 1e11 points of sin(: minutes on many cores.
printf '0\nsin(\n0\n10000\n' >"$E2E_TMP/integral"
INTEGRAL_PROMPTS="Press 0 to find the integral of a function in a given range:
Press 1 to find the area of a function in a given range:
ENTER THE FUNCTION:Specify the lower limit
Specify the upper limit"
# shows_integral_line: the screen is the prompts, and one row below them holding a short line.
shows_integral_line() {
  local shot
  shot=$(screen | grep -v '^$')
  [ "$(head -n -1 <<<"$shot")" = "$(rows 30 "$INTEGRAL_PROMPTS")" ] && grep -qE "$SHORT" <<<"$(tail -n 1 <<<"$shot")"
}
run_program "$calcpad" "--tool integrator" "$E2E_TMP/integral"
check "integrator, Ctrl-C: the line shows" wait_for shows_integral_line
tmx send-keys -t e2e:run C-c
expect_eq "integrator, Ctrl-C: the status of a program ended by SIGINT" "$(term_status)" 130
# The cursor stood at the start of the row after the last prompt: ^C is echoed there.
expect_eq "integrator, Ctrl-C: the line erased" "$(screen)" "$(rows 30 "$INTEGRAL_PROMPTS")"$'\n'"^C"

e2e_finish
