#!/usr/bin/env bash
# The real calcpad in its own X server: the window's title, the main menu's look, the two
# choices that end the program, trips into each sub-menu and back, and a tool entry that
# closes the window. Set E2E_SHOTS to a folder to keep the screenshots of the four screens.
source "$(dirname "$0")/lib.sh"
calcpad=$(realpath "$1")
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
mkfifo "$E2E_TMP/in"
start_calcpad "$E2E_TMP/in"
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
expect_eq "status after the tool" "$(wait_exit "$APP_PID")" 0
expect_eq "the cubic dialogue ran" "$(head -c 22 "$E2E_TMP/out")" "ENTER a (NON-ZERO!!): "

e2e_finish
