#!/usr/bin/env bash
# The real calcpad in its own X server: the window's title, the main menu's look, the two
# choices that end the program, and trips into each sub-menu and back. Set E2E_SHOTS to a
# folder to keep the screenshots of the four screens.
source "$(dirname "$0")/lib.sh"
calcpad=$1
shots=${E2E_SHOTS:-$E2E_TMP}
mkdir -p "$shots"
start_xvfb

RED=FF0000 YELLOW=FFFF00 ORANGE=FFA500 PURPLE=660066 GOLDENROD=DAA520 WHITE=FFFFFF

# start_calcpad: launches calcpad on an empty standard input and waits for its window;
# sets WID.
start_calcpad() {
  launch "$calcpad" /dev/null
  WID=$(find_window "$APP_PID" CALCULATOR 20) || e2e_die "no window titled CALCULATOR"
}

# main_menu_up: the red background, the five yellow markers, the closing line's text box.
main_menu_up() {
  wait_pixel "$WID" 5 5 "$RED" 10 &&
    wait_pixel "$WID" 360 400 "$YELLOW" 2 &&
    [ "$(pixel "$WID" 160 150)" = "$YELLOW" ] &&
    [ "$(pixel "$WID" 160 200)" = "$YELLOW" ] &&
    [ "$(pixel "$WID" 160 250)" = "$YELLOW" ] &&
    [ "$(pixel "$WID" 160 300)" = "$YELLOW" ] &&
    [ "$(pixel "$WID" 495 495)" = "$RED" ]
}

# click_to_exit X Y: clicks until the program ends (a click sent before it waits is lost).
click_to_exit() {
  local n
  for n in $(seq 10); do
    click "$WID" "$1" "$2"
    for _ in $(seq 20); do kill -0 "$APP_PID" 2>/dev/null || break 2; sleep 0.05; done
  done
  wait_exit "$APP_PID" 5
}

# "Graph Plotter": one text without a line break, status 0.
start_calcpad
check "window title CALCULATOR" [ -n "$WID" ]
check "main menu drawn" main_menu_up
screenshot "$WID" "$shots/main.png"
expect_eq "graph plotter status" "$(click_to_exit 240 150)" 0
expect_eq "graph plotter output" "$(cat "$E2E_TMP/out"; echo .)" "It is in the other program."

# "EXIT": nothing written, status 0.
start_calcpad
check "main menu drawn again" main_menu_up
expect_eq "exit status" "$(click_to_exit 400 400)" 0
expect_eq "exit output" "$(cat "$E2E_TMP/out"; echo .)" "."

# Each sub-menu and back; a miss on a sub-menu keeps it. Then a tool entry: the window
# closes while the tool still waits for its answers (standard input held open).
mkfifo "$E2E_TMP/in"
exec 7<>"$E2E_TMP/in"
"$calcpad" <"$E2E_TMP/in" 7>&- >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
APP_PID=$!
WID=$(find_window "$APP_PID" CALCULATOR 20) || e2e_die "no window titled CALCULATOR"
check "main menu before the trips" main_menu_up
for trip in "240 200 $PURPLE 110 150 differentiator" "240 250 $ORANGE 140 150 integrator" \
            "240 300 $GOLDENROD 90 150 eqnsolver"; do
  read -r x y colour mx my name <<<"$trip"
  check "$name shown" click_until "$WID" "$x" "$y" 5 5 "$colour"
  check "$name marker" wait_pixel "$WID" "$mx" "$my" "$YELLOW" 2
  check "$name drawn over the whole window" wait_pixel "$WID" 495 495 "$colour" 2
  screenshot "$WID" "$shots/$name.png"
  click "$WID" 5 5
  sleep 0.3
  check "$name stays after a miss" [ "$(pixel "$WID" 5 5)" = "$colour" ]
  check "$name returns to the main menu" click_until "$WID" 400 400 5 5 "$RED"
  check "main menu after $name" main_menu_up
done
check "equation solver again" click_until "$WID" 240 300 5 5 "$GOLDENROD"
wait_pixel "$WID" 120 200 "$YELLOW" 2
window_gone() {
  [ -z "$(xdotool search --all --onlyvisible --pid "$APP_PID" --name '^CALCULATOR$' 2>/dev/null)" ]
}
for n in $(seq 10); do
  click "$WID" 240 200
  for _ in $(seq 20); do window_gone && break 2; sleep 0.05; done
done
check "window closed by the cubic entry" window_gone
check "the tool runs after the window closed" kill -0 "$APP_PID"
exec 7>&-
expect_eq "status after the tool" "$(wait_exit "$APP_PID" 5)" 0
expect_eq "nothing of the menus on standard output" "$(grep -c 'other program' "$E2E_TMP/out")" 0

e2e_finish
