#!/bin/bash
# The canvas in a real window under Xvfb, through the small demo program: title, pixels,
# the packed click value, clicks and keys that do not end a wait, the S key's PNG,
# closing the canvas, the window destroyed from outside, a wake from another thread, and no
# display at all.
# Usage: canvas.sh CANVAS_DEMO WM_CLOSE
source "$(dirname "$0")/lib.sh"
DEMO=$(realpath "$1")
WM_CLOSE=$(realpath "$2")
TITLE="Canvas Demo"

# lines FILE: the number of lines written so far.
lines() { wc -l <"$1" | tr -d ' '; }

# has_lines FILE N: whether the file has at least N lines.
has_lines() { [ "$(lines "$1")" -ge "$2" ]; }

# click_value WID X Y: once the demo waits, one click; then prints the line it printed.
click_value() {
  local before
  in_wait "$1" || return 1
  before=$(lines "$E2E_TMP/out")
  click "$1" "$2" "$3"
  wait_app has_lines "$E2E_TMP/out" $((before + 1))
  sed -n "$((before + 1))p" "$E2E_TMP/out"
}

start_xvfb

# --- A window with shapes, its clicks, and closing the canvas ---------------------------
mkfifo "$E2E_TMP/in"
launch "$DEMO" "$E2E_TMP/in"
exec 7>"$E2E_TMP/in"
wid=$(find_window "$APP_PID" "$TITLE") || e2e_die "no window titled \"$TITLE\""
check "window is titled \"$TITLE\"" [ -n "$wid" ]
check "the last shape is drawn" wait_pixel "$wid" 450 450 FFFF00
expect_eq "background" "$(pixel "$wid" 5 5)" FFFFFF
expect_eq "filled rectangle" "$(pixel "$wid" 100 100)" FF0000
expect_eq "rectangle's right edge" "$(pixel "$wid" 129 100)$(pixel "$wid" 130 100)" FF0000FFFFFF
expect_eq "line, 2 px wide" "$(pixel "$wid" 300 48)$(pixel "$wid" 300 49)$(pixel "$wid" 300 50)$(pixel "$wid" 300 51)" \
  FFFFFF0000FF0000FFFFFFFF
expect_eq "outline and its inside" "$(pixel "$wid" 260 150)$(pixel "$wid" 300 150)" 000000FFFFFF
expect_eq "imprint of a destroyed shape" "$(pixel "$wid" 100 200)" 00FF00
screenshot "$wid" "$E2E_TMP/demo.png"
[ -n "${CANVAS_SHOT:-}" ] && cp "$E2E_TMP/demo.png" "$CANVAS_SHOT"

expect_eq "click value at (123, 45)" "$(click_value "$wid" 123 45)" $((123 * 65536 + 45))

# Unmapped and mapped again, the window is drawn again on its expose.
xdotool windowunmap --sync "$wid"
xdotool windowmap --sync "$wid"
check "picture shown again after expose" wait_pixel "$wid" 100 100 FF0000
expect_eq "imprint shown again after expose" "$(pixel "$wid" 100 200)" 00FF00

# S saves the picture in the program's folder and names it on standard error.
check "S saves the picture" in_wait "$wid"
png=$(last_saved)
check "S writes a PNG" [ -f "$png" ]
expect_eq "the PNG holds the picture" \
  "$(convert "$png" -crop 1x1+100+100 -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n1)" "#FF0000"

# The program now waits (it took the S): a right click, a key and a release reach that
# wait and do not end it; the next left click does, and is the value printed.
xdotool mousemove --window "$wid" 200 200 click 3
press "$wid" a
xdotool mousemove --window "$wid" 210 210 mouseup 1 2>/dev/null
expect_eq "right click and key ignored: the left click after them is taken" "$(click_value "$wid" 10 20)" \
  $((10 * 65536 + 20))
expect_eq "right click and key ignored: one line per left click" "$(lines "$E2E_TMP/out")" 2

# The yellow square closes the canvas: the window goes, the program lives on.
click_value "$wid" 450 450 >/dev/null
wait_app has_lines "$E2E_TMP/out" 4
expect_eq "closed line" "$(tail -n1 "$E2E_TMP/out")" closed
check "closeCanvas removes the window" wait_for window_gone "$wid"
check "program still running after closeCanvas" running "$APP_PID"
echo >&7
exec 7>&-
expect_eq "exit status after closeCanvas" "$(wait_exit "$APP_PID")" 0

# --- The window destroyed from outside while the program waits ------------------------
launch "$DEMO" /dev/null
wid=$(find_window "$APP_PID" "$TITLE") || e2e_die "no second window"
wait_pixel "$wid" 450 450 FFFF00 >/dev/null
expect_eq "first click of the second run" "$(click_value "$wid" 1 2)" 65538
xdotool windowclose "$wid"
expect_eq "exit status when the window is closed" "$(wait_exit "$APP_PID")" 0

# --- A click made before the program waits is not taken -------------------------------
# The demo holds its first wait back until it reads a line: the click comes before it.
mkfifo "$E2E_TMP/pause"
launch "$DEMO" "$E2E_TMP/pause" --pause
exec 7>"$E2E_TMP/pause"
wid=$(find_window "$APP_PID" "$TITLE") || e2e_die "no window for the early click"
wait_app has_lines "$E2E_TMP/out" 1
click "$wid" 5 5
echo >&7
click_value "$wid" 7 9 >/dev/null
expect_eq "the early click is discarded" "$(sed -n 2p "$E2E_TMP/out")" $((7 * 65536 + 9))
xdotool windowclose "$wid"
exec 7>&-
wait_exit "$APP_PID" >/dev/null

# --- Closed as a window manager closes it: standard output is flushed ------------------
launch "$DEMO" /dev/null --note unflushed
wid=$(find_window "$APP_PID" "$TITLE") || e2e_die "no third window"
check "waiting before the window manager closes it" in_wait "$wid"
"$WM_CLOSE" "$wid"
expect_eq "exit status when the window manager closes it" "$(wait_exit "$APP_PID")" 0
expect_eq "standard output flushed" "$(cat "$E2E_TMP/out")" unflushed

# --- A wake from another thread ends a wait with no time limit ---------------------------
# The demo wakes its wait once it sleeps in the window system's event wait.
launch "$DEMO" /dev/null --wake
expect_eq "exit status of the woken wait" "$(wait_exit "$APP_PID")" 0
expect_eq "the wait ends with nothing" "$(cat "$E2E_TMP/out")" woken

# --- No display: one line on standard error, status 1 -----------------------------------
# Each case: the environment changes, then the reason the line must give.
while IFS='|' read -r setting reason; do
  # shellcheck disable=SC2086
  env -u WAYLAND_DISPLAY $setting "$DEMO" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  expect_eq "exit status ($setting)" "$?" 1
  expect_eq "one line on standard error ($setting)" "$(wc -l <"$E2E_TMP/err" | tr -d ' ')" 1
  check "it names the program and the reason ($setting)" \
    grep -qF "canvas_demo: cannot open a window: $reason" "$E2E_TMP/err"
  expect_eq "nothing on standard output ($setting)" "$(cat "$E2E_TMP/out")" ""
done <<'CASES'
-u DISPLAY -u SDL_VIDEODRIVER|no display (DISPLAY is not set)
-u SDL_VIDEODRIVER DISPLAY=:599|cannot reach the display ":599"
SDL_VIDEODRIVER=offscreen|no display (the "offscreen" video driver
CASES

e2e_finish
