#!/usr/bin/env bash
# The real calcpad in its own X server: the window's title, the main menu's look, the two
# choices that end the program, trips into each sub-menu and back, and a tool entry that
# closes the window; the menus by keyboard (pressed through XTEST), every tool of the table
# reached by keys; and --repeat, the main menu back after each tool. Set E2E_SHOTS to a
# folder to keep the screenshots of the four screens.
# Usage: calcpad_menus.sh CALCPAD TABLES
source "$(dirname "$0")/lib.sh"
calcpad=$(realpath "$1")
tables=$2
shots=${E2E_SHOTS:-$E2E_TMP}
mkdir -p "$shots"
start_xvfb

RED=FF0000 YELLOW=FFFF00 ORANGE=FFA500 PURPLE=660066 GOLDENROD=DAA520 WHITE=FFFFFF

# What each screen shows once it is fully drawn, as X,Y=RRGGBB (or X,Y!RRGGBB: any other
# colour): the background in two corners, yellow markers (at their left edges: a text box
# drawn later may cover the rest), the white box of the title and, on the main menu, the
# box of the last text over the red background.
MAIN_MENU="5,5=$RED 495,495=$RED 156,150=$YELLOW 156,250=$YELLOW 360,400=$YELLOW
  250,43=$WHITE 250,343!$RED"
DIFFERENTIATOR="5,5=$PURPLE 495,495=$PURPLE 278,400=$YELLOW 250,43=$WHITE"
INTEGRATOR="5,5=$ORANGE 495,495=$ORANGE 278,400=$YELLOW 250,43=$WHITE"
EQNSOLVER="5,5=$GOLDENROD 495,495=$GOLDENROD 88,150=$YELLOW 278,400=$YELLOW 250,43=$WHITE"

# start_calcpad INPUT: launches calcpad and waits for its window; sets WID. A named pipe
# for input is held open for writing on descriptor 7 (opened once calcpad reads it).
start_calcpad() {
  launch "$calcpad" "$1"
  [ -p "$1" ] && exec 7>"$1"
  WID=$(calc_window) ||
    e2e_die "no window titled $CALC_TITLE; standard error: $(cat "$E2E_TMP/err" 2>/dev/null)"
}

# "Graph Plotter": one text without a line break, status 0.
start_calcpad /dev/null
check "main menu drawn" wait_shows "$WID" "$MAIN_MENU"
screenshot "$WID" "$shots/main.png"
check "graph plotter ends" click_to_end "$WID" 240 150
expect_eq "graph plotter status" "$(wait_exit "$APP_PID")" 0
expect_eq "graph plotter output" "$(cat "$E2E_TMP/out"; echo .)" "It is in the other program."

# "EXIT": nothing written, status 0.
start_calcpad /dev/null
check "main menu drawn again" wait_shows "$WID" "$MAIN_MENU"
check "exit ends" click_to_end "$WID" 400 400
expect_eq "exit status" "$(wait_exit "$APP_PID")" 0
expect_eq "exit output" "$(cat "$E2E_TMP/out"; echo .)" "."

# Each sub-menu and back ("Return to Main Menu" clicked where a repeated click on the main
# menu is a miss); a miss on a sub-menu keeps it. Then a tool entry: the window
# closes while the tool still waits for its answers (standard input held open).
mkfifo "$E2E_TMP/fifo"  # (headless writes $E2E_TMP/in)
start_calcpad "$E2E_TMP/fifo"
check "main menu before the trips" wait_shows "$WID" "$MAIN_MENU"
for trip in "240 200 DIFFERENTIATOR differentiator" "240 250 INTEGRATOR integrator" \
            "240 300 EQNSOLVER eqnsolver"; do
  read -r x y screen name <<<"$trip"
  check "$name shown" click_shows "$WID" "$x" "$y" "${!screen}"
  # A miss sent while the sub-menu waits (it took an S), then an S that a wait takes after
  # the miss: by then the miss has been handled, and the sub-menu must still be up.
  check "$name waits" in_wait "$WID"
  screenshot "$WID" "$shots/$name.png"
  click "$WID" 5 5
  check "$name waits after a miss" in_wait "$WID"
  check "$name stays after a miss" shows "$WID" "${!screen}"
  check "$name returns to the main menu" click_shows "$WID" 300 400 "$MAIN_MENU"
done
check "equation solver again" click_shows "$WID" 240 300 "$EQNSOLVER"
check "cubic entry closes the window" click_to_end "$WID" 240 200
check "the tool runs after the window closed" running "$APP_PID"
exec 7>&-
expect_eq "status after the tool (the end of input refused)" "$(wait_exit "$APP_PID")" 1
expect_eq "the cubic dialogue ran" "$(head -c 22 "$E2E_TMP/out")" "ENTER a (NON-ZERO!!): "

# ---- The keyboard ----------------------------------------------------------------------
# The focus frame around an entry: black two pixels outside its click region, white just
# outside, here at the middle of its left and right sides (regions of calculator/menu.cpp).
framed() {  # framed X0 X1 Y0 Y1
  local y=$(((($3) + ($4)) / 2))
  echo "$(($1 - 2)),$y=000000 $(($1 - 1)),$y=FFFFFF $(($2 + 2)),$y=000000 $(($2 + 1)),$y=FFFFFF"
}
start_calcpad /dev/null
check "keys: main menu drawn" wait_shows "$WID" "$MAIN_MENU"
check "keys: waiting" in_wait "$WID"
screenshot "$WID" "$E2E_TMP/before-keys.png"
check "keys: no focus before a key" shows "$WID" "$(framed 151 319 141 159 | sed 's/=000000/!000000/g; s/=FFFFFF/!FFFFFF/g')"
press "$WID" Down
check "keys: Down puts the focus on Graph Plotter" wait_shows "$WID" "$(framed 151 319 141 159)"
press "$WID" Tab Tab
check "keys: Tab moves it on, to Integrator" wait_shows "$WID" "$(framed 151 319 241 259)"
check "keys: and off Graph Plotter" shows "$WID" "150,150=$RED"
press "$WID" Up
check "keys: Up moves it back, to Differentiation" wait_shows "$WID" "$(framed 151 319 191 209)"
press "$WID" Return
check "keys: Return chooses Differentiation" wait_shows "$WID" "$DIFFERENTIATOR"
press "$WID" Escape
check "keys: Escape goes back from the sub-menu" wait_shows "$WID" "$MAIN_MENU"
check "keys: the main menu again, as before any key" in_wait "$WID"
screenshot "$WID" "$E2E_TMP/after-escape.png"
expect_eq "keys: the main menu after Escape, pixel for pixel as at first" \
  "$(compare -metric AE "$E2E_TMP/before-keys.png" "$E2E_TMP/after-escape.png" null: 2>&1)" 0
press "$WID" 4
check "keys: 4 chooses Equation solver" wait_shows "$WID" "$EQNSOLVER"
press "$WID" Up space
check "keys: Up then Space choose Return to Main Menu" wait_shows "$WID" "$MAIN_MENU"
press "$WID" 5
expect_eq "keys: 5 chooses EXIT" "$(wait_exit "$APP_PID")" 0
expect_eq "keys: nothing written" "$(cat "$E2E_TMP/out")" ""

# Every tool of the table by keys alone: its sub-menu's digit, Down to its entry, Return.
while read -r tool main_entry _ _ place; do
  start_calcpad /dev/null
  check "keys, $tool: main menu" wait_shows "$WID" "$MAIN_MENU"
  check "keys, $tool: waiting" in_wait "$WID"
  press "$WID" "$main_entry"
  check "keys, $tool: its sub-menu" wait_for shows "$WID" "5,5!$RED"
  check "keys, $tool: waiting on the sub-menu" in_wait "$WID"
  for ((k = 0; k < place; k++)); do press "$WID" Down; done
  press "$WID" Return
  check "keys, $tool: the window closes" wait_for window_gone "$WID"
  expect_eq "keys, $tool: status (the end of input refused)" "$(wait_exit "$APP_PID")" 1
  ran=$(cat "$E2E_TMP/out"; echo .)
  headless "$calcpad" "" --tool "$tool"
  expect_eq "keys, $tool: the tool's own dialogue ran" "$ran" "$OUT"
done < <("$tables" tools)

# ---- --repeat: the main menu comes back after each tool, until EXIT ---------------------
printf 'log( -1\nsin( 0\n' >"$E2E_TMP/answers"
# asked N: the differentiator has asked N times. The main menu's new window may take the X
# id of the one closed before it, so each round waits for the dialogue, not for the window
# to go.
asked() { [ "$(grep -o 'ENTER THE FUNCTION: ' "$E2E_TMP/out" | wc -l)" -ge "$1" ]; }
launch "$calcpad" "$E2E_TMP/answers" --repeat
for round in 1 2; do
  WID=$(calc_window) || e2e_die "--repeat, round $round: no window"
  check "--repeat, round $round: main menu" wait_shows "$WID" "$MAIN_MENU"
  check "--repeat, round $round: Differentiation" click_shows "$WID" 240 200 "$DIFFERENTIATOR"
  check "--repeat, round $round: waiting on the sub-menu" in_wait "$WID"
  click "$WID" 240 150
  check "--repeat, round $round: the tool asks" wait_app asked "$round"
done
WID=$(calc_window) || e2e_die "--repeat: no window after the tools"
check "--repeat: the main menu once more" wait_shows "$WID" "$MAIN_MENU"
check "--repeat: EXIT" click_to_end "$WID" 400 400
expect_eq "--repeat: status (the first answers refused)" "$(wait_exit "$APP_PID")" 1
ask_point="ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
expect_eq "--repeat: both dialogues" "$(cat "$E2E_TMP/out")" "$ask_point
Bad input.Point not in domain. 
$ask_point
Funct1ion is differentiable at 0
Value of the derivative is: 1"

e2e_finish
