# Shared helpers for the end-to-end window tests: a private Xvfb server, the real
# program started under it, its window found by process and title, clicks sent with
# xdotool and pixels read back from screenshots. Source it from a test script.
set -u

E2E_TMP=$(mktemp -d)
E2E_MAIN_PID=$BASHPID
E2E_FAILS=0
E2E_PASSES=0
XVFB_PID=
APP_PID=

e2e_cleanup() {
  # A background child may run this trap too: only the script itself cleans up.
  [ "$BASHPID" = "$E2E_MAIN_PID" ] || return 0
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  if [ -n "$XVFB_PID" ]; then
    # A server still shutting down removes its socket on the way out, and with it the socket
    # of a new server that took the same display meanwhile: stop it wholly, under the lock
    # that starting a server takes.
    exec 9>"${TMPDIR:-/tmp}/calcpad-e2e-xvfb.lock"
    flock 9
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    flock -u 9
  fi
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_die() { echo "e2e: $*" >&2; exit 1; }

# Starts a private Xvfb and points DISPLAY at it. -noreset: a server resets itself whenever
# its last client disconnects (a program that ended, an xdpyinfo, an xdotool), and a program
# that connects during the reset cannot open its display. Tests run side by side, so servers are
# started (and stopped) one at a time: a display number is never taken while another
# server is still starting on it or leaving it.
start_xvfb() {
  exec 9>"${TMPDIR:-/tmp}/calcpad-e2e-xvfb.lock"
  flock 9
  Xvfb -displayfd 5 -noreset -screen 0 640x560x24 -nolisten tcp 5>"$E2E_TMP/display" 9>&- 2>"$E2E_TMP/xvfb.log" &
  XVFB_PID=$!
  local n
  for n in $(seq 200); do [ -s "$E2E_TMP/display" ] && break; sleep 0.05; done
  [ -s "$E2E_TMP/display" ] || { flock -u 9; e2e_die "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"; }
  export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
  for n in $(seq 200); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  xdpyinfo >/dev/null 2>&1 || { flock -u 9; e2e_die "Xvfb on $DISPLAY does not answer: $(cat "$E2E_TMP/xvfb.log")"; }
  flock -u 9
  exec 9>&-
  export SDL_VIDEODRIVER=x11
}

# launch PROGRAM STDIN_FILE [ARGS...]: starts the program with that standard input; its
# standard output goes to $E2E_TMP/out, standard error to $E2E_TMP/err. Sets APP_PID to the
# program's own process id; its exit status is kept for wait_exit.
launch() {
  local prog=$1 input=$2
  shift 2
  rm -f "$E2E_TMP/pid" "$E2E_TMP"/rc.*
  (
    "$prog" "$@" <"$input" >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
    local pid=$!
    echo "$pid" >"$E2E_TMP/pid.tmp" && mv "$E2E_TMP/pid.tmp" "$E2E_TMP/pid"
    wait "$pid"
    echo $? >"$E2E_TMP/rc.$pid"
  ) &
  local n
  for n in $(seq 200); do [ -s "$E2E_TMP/pid" ] && break; sleep 0.01; done
  APP_PID=$(cat "$E2E_TMP/pid")
}

# find_window PID TITLE [SECONDS]: prints the id of the visible window of PID with that title.
find_window() {
  local pid=$1 title=$2 limit=${3:-10} wid n
  for n in $(seq $((limit * 10))); do
    wid=$(xdotool search --all --onlyvisible --pid "$pid" --name "^${title}\$" 2>/dev/null | head -n1)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.1
  done
  return 1
}

# window_origin WID: prints "X Y", the window's position on the root window.
window_origin() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}'
}

# pixel WID X Y: prints the colour of a window pixel as RRGGBB (read from the root window).
pixel() {
  local ox oy
  read -r ox oy < <(window_origin "$1")
  timeout 10 import -window root -crop "1x1+$((ox + $2))+$((oy + $3))" -depth 8 txt:- 2>/dev/null |
    grep -o '#[0-9A-Fa-f]\{6\}' | head -n1 | tr -d '#' | tr 'a-f' 'A-F'
}

# screenshot WID FILE: saves the window's 500x500 area as a PNG.
screenshot() {
  local ox oy
  read -r ox oy < <(window_origin "$1")
  timeout 10 import -window root -crop "500x500+${ox}+${oy}" +repage "$2" 2>/dev/null
}

# wait_pixel WID X Y RRGGBB [SECONDS]: waits until the pixel has that colour.
wait_pixel() {
  local wid=$1 x=$2 y=$3 want=$4 limit=${5:-10} n
  for n in $(seq $((limit * 5))); do
    [ "$(pixel "$wid" "$x" "$y")" = "$want" ] && return 0
    sleep 0.2
  done
  return 1
}

# saved_count: how many pictures the program (started by launch) said it saved.
saved_count() { grep -c 'picture saved as ' "$E2E_TMP/err" 2>/dev/null; }
# last_saved: the name of the last picture the program saved (in its working folder).
last_saved() { sed -n 's/.* picture saved as //p' "$E2E_TMP/err" | tail -n1; }

# in_wait WID: makes sure the program is waiting for a click: presses S until the program
# says it saved its picture (S is handled only inside a click wait, and a key pressed
# before the wait began is not taken). Whatever is sent after this reaches that same wait,
# so a check that something did not happen cannot pass only because the program was slow.
# The picture is written in the program's working folder: start it in a scratch folder.
in_wait() {
  local before n
  before=$(saved_count)
  for n in $(seq 5); do
    xdotool key --window "$1" s 2>/dev/null
    for _ in $(seq 60); do
      [ "$(saved_count)" -gt "$before" ] && return 0
      sleep 0.05
    done
  done
  return 1
}

# click WID X Y: a left click at window coordinates.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# click_until WID X Y PX PY RRGGBB [SECONDS]: clicks at (X, Y) until pixel (PX, PY) shows
# the colour, clicking again each second while it does not (a click sent before the
# program waits for it is discarded).
click_until() {
  local wid=$1 x=$2 y=$3 px=$4 py=$5 want=$6 limit=${7:-10} n
  for n in $(seq "$limit"); do
    click "$wid" "$x" "$y"
    wait_pixel "$wid" "$px" "$py" "$want" 1 && return 0
  done
  return 1
}

# wait_exit PID [SECONDS]: waits for a program started by launch to end; prints its exit
# status (or "timeout", after killing it). Safe to call inside $(...).
wait_exit() {
  local pid=$1 limit=${2:-10} n
  for n in $(seq $((limit * 20))); do
    if [ -s "$E2E_TMP/rc.$pid" ]; then cat "$E2E_TMP/rc.$pid"; return 0; fi
    sleep 0.05
  done
  kill "$pid" 2>/dev/null
  echo timeout
}

# check NAME CONDITION...: records one named check.
check() {
  local name=$1; shift
  if "$@"; then E2E_PASSES=$((E2E_PASSES + 1)); else E2E_FAILS=$((E2E_FAILS + 1)); echo "FAILED: $name" >&2; fi
}

# expect_eq NAME GOT WANT
expect_eq() {
  if [ "$2" = "$3" ]; then E2E_PASSES=$((E2E_PASSES + 1))
  else E2E_FAILS=$((E2E_FAILS + 1)); printf 'FAILED: %s\n  got:  %q\n  want: %q\n' "$1" "$2" "$3" >&2; fi
}

# e2e_finish: prints the tally and exits non-zero on any failure.
e2e_finish() {
  echo "$E2E_PASSES passed, $E2E_FAILS failed"
  [ "$E2E_FAILS" -eq 0 ]
}

# shows WID POINTS: whether one screenshot of the window matches every point of POINTS, a
# blank-separated list of X,Y=RRGGBB (that colour) or X,Y!RRGGBB (any other colour), e.g.
# "5,5=FF0000 160,150=FFFF00 250,343!FF0000".
shows() {
  local ox oy point format= got colours i=0
  read -r ox oy < <(window_origin "$1" 2>/dev/null) || return 1
  [ -n "$ox" ] || return 1
  for point in $2; do format+="%[hex:u.p{${point%[=!]*}}] "; done
  got=$(timeout 10 import -window root -crop "500x500+${ox}+${oy}" +repage -depth 8 ppm:- \
    2>/dev/null | convert ppm:- -format "$format" info: 2>/dev/null)
  read -r -a colours <<<"$got"
  for point in $2; do
    case $point in
      *=*) [ "${colours[$i]:-}" = "${point#*=}" ] || return 1 ;;
      *!*) [ -n "${colours[$i]:-}" ] && [ "${colours[$i]}" != "${point#*!}" ] || return 1 ;;
    esac
    i=$((i + 1))
  done
}

# wait_shows WID POINTS [SECONDS]
wait_shows() {
  local deadline=$((SECONDS + ${3:-10}))
  until shows "$1" "$2"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# click_shows WID X Y POINTS: clicks until the window shows POINTS, again each second while it
# does not (a click sent before the program waits for it is discarded).
click_shows() {
  local n
  for n in $(seq 10); do
    click "$1" "$2" "$3"
    wait_shows "$1" "$4" 1 && return 0
  done
  return 1
}

# The calculator's screens once fully drawn, as points for shows.
CALC_MAIN_MENU="5,5=FF0000 495,495=FF0000 160,150=FFFF00 160,250=FFFF00 360,400=FFFF00"
CALC_DIFFERENTIATOR="5,5=660066 495,495=660066 110,150=FFFF00 280,400=FFFF00"
CALC_INTEGRATOR="5,5=FFA500 495,495=FFA500 280,400=FFFF00"
CALC_EQNSOLVER="5,5=DAA520 495,495=DAA520 90,150=FFFF00 120,200=FFFF00 280,400=FFFF00"

# calc_main_menu: waits for calcpad's window (of APP_PID) to show the main menu; sets WID.
# The window is looked up again while it does not, in case the one first found was replaced.
calc_main_menu() {
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    WID=$(find_window "$APP_PID" CALCULATOR 5) && wait_shows "$WID" "$CALC_MAIN_MENU" 2 2>/dev/null && return 0
  done
  return 1
}

# calc_tool NAME CALCPAD MENU_X MENU_Y SUB_MENU ENTRY_Y ANSWERS WANT: runs calcpad with
# ANSWERS as its standard input, clicks the main menu at (MENU_X, MENU_Y) until the sub-menu
# (points for shows) is up, then its entry at (240, ENTRY_Y), and checks that the tool wrote
# exactly WANT, nothing on standard error (or WANT_ERR, a 9th argument), and ended with
# status 0.
calc_tool() {
  local name=$1 calcpad=$2 menu_x=$3 menu_y=$4 sub_menu=$5 entry_y=$6 answers=$7 want=$8 want_err=${9:-} n status
  printf '%s' "$answers" >"$E2E_TMP/answers"
  launch "$calcpad" "$E2E_TMP/answers"
  check "$name: main menu" calc_main_menu
  check "$name: sub-menu" click_shows "$WID" "$menu_x" "$menu_y" "$sub_menu"
  # The entry closes the window and the tool runs; click again if the first click came
  # before the sub-menu waited for it.
  for n in $(seq 10); do
    click "$WID" 240 "$entry_y" 2>/dev/null
    for _ in $(seq 20); do kill -0 "$APP_PID" 2>/dev/null || break 2; sleep 0.05; done
  done
  status=$(wait_exit "$APP_PID" 60)
  APP_PID=
  expect_eq "$name: exit status" "$status" 0
  expect_eq "$name: output" "$(cat "$E2E_TMP/out"; echo .)" "$want."
  expect_eq "$name: standard error" "$(cat "$E2E_TMP/err")" "$want_err"
}
