#!/usr/bin/env bash
# The window under faults: closed from outside while either program waits for a click, no
# display at all, and a burst of clicks on a menu.
source "$(dirname "$0")/lib.sh"
calcpad=$(realpath "$1")
plotpad=$(realpath "$2")
start_xvfb

# Closing calcpad's window on each menu ends the program at once with status 0.
declare -A reach=(
  [main]=""
  [differentiator]="240 200 $CALC_DIFFERENTIATOR"
  [integrator]="240 250 $CALC_INTEGRATOR"
  [eqnsolver]="200 300 $CALC_EQNSOLVER"
)
for menu in main differentiator integrator eqnsolver; do
  launch "$calcpad" /dev/null
  wid=$(calc_window) || e2e_die "no calcpad window"
  check "$menu: main menu drawn" wait_shows "$wid" "$CALC_MAIN_MENU"
  if [ -n "${reach[$menu]}" ]; then
    read -r x y points <<<"${reach[$menu]}"
    check "$menu: sub-menu reached" click_shows "$wid" "$x" "$y" "$points"
  fi
  xdotool windowclose "$wid"
  expect_eq "calcpad closed on the $menu menu: exit status" "$(wait_exit "$APP_PID")" 0
  expect_eq "calcpad closed on the $menu menu: output" "$(cat "$E2E_TMP/out")" ""
done

# Closing plotpad's window while it waits for the first or the second click: status 0, and
# the prompts written without a line break still reach standard output.
printf 'sin(\n0 1\n' >"$E2E_TMP/plot-in"
for clicks in 0 1; do
  launch "$plotpad" "$E2E_TMP/plot-in"
  wid=$(plot_window) || e2e_die "no plotpad window"
  check "plotpad waits for the first click" in_wait "$wid"
  expect_eq "plotpad window blank before the first click" "$(pixel "$wid" 250 250)" FFFFFF
  if [ "$clicks" = 1 ]; then
    check "plotpad draws after the first click" click_until "$wid" 250 250 50 250 FF0000
  fi
  xdotool windowclose "$wid"
  expect_eq "plotpad closed after $clicks clicks: exit status" "$(wait_exit "$APP_PID")" 0
  expect_eq "plotpad closed after $clicks clicks: output" "$(cat "$E2E_TMP/out")" \
    "ENTER THE EQUATION: Enter the range: "
done

# Escape and q close either window as its close button does: status 0, and what was
# written reaches standard output. Each key is sent once the program waits (in_wait).
for key in Escape q; do
  launch "$calcpad" /dev/null
  wid=$(calc_window) || e2e_die "no calcpad window"
  check "calcpad, $key: main menu drawn" wait_shows "$wid" "$CALC_MAIN_MENU"
  check "calcpad, $key: waiting for a click" in_wait "$wid"
  press "$wid" "$key"
  expect_eq "calcpad closed by $key: exit status" "$(wait_exit "$APP_PID")" 0
  expect_eq "calcpad closed by $key: output" "$(cat "$E2E_TMP/out")" ""
  for clicks in 0 1; do
    launch "$plotpad" "$E2E_TMP/plot-in"
    wid=$(plot_window) || e2e_die "no plotpad window"
    check "plotpad, $key after $clicks clicks: waiting for the first click" in_wait "$wid"
    if [ "$clicks" = 1 ]; then
      click "$wid" 250 250
      check "plotpad, $key: drawn after the first click" wait_shows "$wid" "50,250=FF0000"
      check "plotpad, $key: waiting for the second click" in_wait "$wid"
    fi
    press "$wid" "$key"
    expect_eq "plotpad closed by $key after $clicks clicks: exit status" "$(wait_exit "$APP_PID")" 0
    expect_eq "plotpad closed by $key after $clicks clicks: output" "$(cat "$E2E_TMP/out")" \
      "ENTER THE EQUATION: Enter the range: "
  done
done

# No display, or one that cannot be reached: one line on standard error naming what works
# without a window, status 1, and nothing asked (plotpad connects before its first question).
for setting in "-u DISPLAY" "DISPLAY=:599"; do
  for prog in calcpad plotpad; do
    case $prog in
      calcpad) instead="calcpad --tool NAME" ;;
      plotpad) instead="plotpad --output FILE" ;;
    esac
    # shellcheck disable=SC2086
    launch env "$E2E_TMP/plot-in" -u WAYLAND_DISPLAY $setting "${!prog}"
    expect_eq "$prog, $setting: exit status" "$(wait_exit "$APP_PID")" 1
    check "$prog, $setting: one line naming $instead" \
      grep -qxE "$prog: cannot open a window: .*; without a window, use '$instead'" "$E2E_TMP/err"
    expect_eq "$prog, $setting: only that line" "$(wc -l <"$E2E_TMP/err")" 1
    expect_eq "$prog, $setting: nothing on standard output" "$(cat "$E2E_TMP/out")" ""
  done
done

# A burst of clicks on the main menu's "Differentiation": the first opens the sub-menu, the
# rest land on it as misses (each builds another copy) or are dropped while a copy is
# built; the program stays sound, "Return to Main Menu" leads back, and "EXIT" ends it
# quietly. The S of in_wait comes after the whole burst: once it is taken, every click of
# the burst has been handled.
launch "$calcpad" /dev/null
wid=$(calc_window) || e2e_die "no calcpad window"
check "burst: main menu drawn" wait_shows "$wid" "$CALC_MAIN_MENU"
check "burst: main menu waits" in_wait "$wid"
for n in $(seq 30); do click "$wid" 240 200; done
check "burst: differentiator sub-menu shown" wait_shows "$wid" "$CALC_DIFFERENTIATOR"
check "burst: back to the main menu" click_shows "$wid" 400 400 "$CALC_MAIN_MENU"
check "burst: EXIT closes the window" click_to_end "$wid" 380 400
expect_eq "burst: EXIT ends with status 0" "$(wait_exit "$APP_PID")" 0
expect_eq "burst: nothing written" "$(cat "$E2E_TMP/out")" ""
e2e_finish
