# The one library for driving the real programs in a real X server: the end-to-end tests,
# scripts/pictures and scripts/bench-report source it. A private Xvfb server, the program
# started under it, its window found by process and title, clicks sent with xdotool once
# the program is known to wait for them, pixels read back from screenshots, and a tally of
# named checks.
#
# Every wait here is on a condition. Its limit (E2E_LIMIT seconds, 300 unless set) is only
# there so that a hung program cannot hang the test: no machine, however slow or loaded,
# comes near it. A click is sent once, never again "in case the first was too early".
set -u

E2E_TMP=$(mktemp -d)
E2E_WORK=$E2E_TMP/work  # the programs started by launch run here: the S key's pictures land here
mkdir -p "$E2E_WORK"
E2E_MAIN_PID=$BASHPID
E2E_LIMIT=${E2E_LIMIT:-300}
E2E_FAILS=0
E2E_PASSES=0
E2E_AT_EXIT=
XVFB_PID=
APP_PID=

e2e_cleanup() {
  # A background child may run this trap too: only the script itself cleans up.
  [ "$BASHPID" = "$E2E_MAIN_PID" ] || return 0
  set +e  # a script under set -e: a failing step must not end the clean-up half way
  [ -n "$E2E_AT_EXIT" ] && eval "$E2E_AT_EXIT"
  [ -n "$APP_PID" ] && running "$APP_PID" && kill "$APP_PID" 2>/dev/null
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
  return 0
}
trap e2e_cleanup EXIT

# e2e_at_exit COMMAND: one more shell command for the clean-up at the end of the script.
e2e_at_exit() { E2E_AT_EXIT+="$1"$'\n'; }

e2e_die() { echo "$(basename "$0"): $*" >&2; exit 1; }

# wait_for CONDITION...: runs the condition (a command and its arguments) until it succeeds,
# every tenth of a second; fails once E2E_LIMIT seconds have gone by.
wait_for() {
  local deadline=$((SECONDS + E2E_LIMIT))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# wait_app CONDITION...: wait_for, for a condition that only the program started by launch
# (APP_PID) can bring about: fails as soon as that program has ended without it, saying so.
wait_app() {
  wait_for holds_or_ended "$@" || return 1
  "$@" && return 0
  echo "$(basename "$0"): the program ended before this came: $*" >&2
  return 1
}
holds_or_ended() { "$@" || ! running "$APP_PID"; }

# Starts a private Xvfb and points DISPLAY at it. -noreset: a server resets itself whenever
# its last client disconnects (a program that ended, an xdpyinfo, an xdotool), and a program
# that connects during the reset cannot open its display. Tests run side by side, so servers are
# started (and stopped) one at a time: a display number is never taken while another
# server is still starting on it or leaving it.
start_xvfb() {
  exec 9>"${TMPDIR:-/tmp}/calcpad-e2e-xvfb.lock"
  flock 9
  Xvfb -displayfd 5 -noreset -screen 0 640x560x24 -nolisten tcp 5>"$E2E_TMP/display" 9>&- \
    >/dev/null 2>"$E2E_TMP/xvfb.log" &
  XVFB_PID=$!
  wait_for xvfb_named || { flock -u 9; e2e_die "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"; }
  DISPLAY=":$(head -n1 "$E2E_TMP/display")"
  export DISPLAY
  wait_for xvfb_answers || { flock -u 9; e2e_die "Xvfb on $DISPLAY does not answer: $(cat "$E2E_TMP/xvfb.log")"; }
  flock -u 9
  exec 9>&-
  export SDL_VIDEODRIVER=x11
}
# The server wrote its display number (or ended: then it never will).
xvfb_named() { [ -s "$E2E_TMP/display" ] || ! kill -0 "$XVFB_PID" 2>/dev/null; }
xvfb_answers() { xdpyinfo >/dev/null 2>&1; }

# launch PROGRAM STDIN_FILE [ARGS...]: starts the program in the folder $E2E_WORK with that
# standard input; its standard output goes to $E2E_TMP/out, standard error to $E2E_TMP/err.
# Sets APP_PID to the program's own process id; its exit status is kept for wait_exit.
launch() {
  local prog=$1 input=$2
  shift 2
  [[ $prog == */* ]] && prog=$(realpath "$prog")
  rm -f "$E2E_TMP/pid" "$E2E_TMP"/rc.*
  (
    (cd "$E2E_WORK" && exec "$prog" "$@") <"$input" >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
    local pid=$!
    echo "$pid" >"$E2E_TMP/pid.tmp" && mv "$E2E_TMP/pid.tmp" "$E2E_TMP/pid"
    local status=0
    wait "$pid" || status=$?  # (a caller may run with set -e)
    echo "$status" >"$E2E_TMP/rc.tmp.$pid" && mv "$E2E_TMP/rc.tmp.$pid" "$E2E_TMP/rc.$pid"
  ) &
  wait_for test -s "$E2E_TMP/pid" || e2e_die "cannot start $prog"
  APP_PID=$(cat "$E2E_TMP/pid")
}

# headless PROGRAM INPUT [ARGS...]: runs the program with no display, INPUT as its standard
# input; sets RC, OUT and ERR (each with a "." after it, so that a last line break shows). A run that does not end within E2E_LIMIT seconds counts as
# status "hung".
headless() {
  local prog=$1 input=$2
  shift 2
  printf '%s' "$input" >"$E2E_TMP/in"
  env -u DISPLAY -u WAYLAND_DISPLAY timeout "$E2E_LIMIT" "$prog" "$@" <"$E2E_TMP/in" >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  RC=$?
  [ "$RC" = 124 ] && RC=hung
  OUT=$(cat "$E2E_TMP/out"; echo .)
  ERR=$(cat "$E2E_TMP/err"; echo .)
}

# running PID: whether the program started by launch has not ended yet.
running() { [ ! -e "$E2E_TMP/rc.$1" ] && kill -0 "$1" 2>/dev/null; }

# wait_exit PID: waits for a program started by launch to end; prints its exit status (or
# "timeout", after killing it). Safe to call inside $(...). Every wait has the same generous
# limit, E2E_LIMIT.
wait_exit() {
  local pid=$1
  if wait_for test -s "$E2E_TMP/rc.$pid"; then
    cat "$E2E_TMP/rc.$pid"
  else
    kill "$pid" 2>/dev/null || true
    echo timeout
  fi
}

# window_of PID TITLE: prints the id of the visible window of PID with that title, if it
# is there now. PID "" stands for any program (the server is the test's own).
window_of() {
  local by_pid=() ids
  [ -n "$1" ] && by_pid=(--pid "$1")
  ids=$(xdotool search --all --onlyvisible "${by_pid[@]}" --name "^$2\$" 2>/dev/null)
  [ -n "$ids" ] && echo "${ids%%$'\n'*}"
}

# find_window PID TITLE: waits for that window and prints its id; fails if the program ends
# without showing it.
find_window() { wait_for window_shows "$1" "$2" && window_of "$1" "$2"; }
window_shows() { window_of "$1" "$2" >/dev/null || { [ -n "$1" ] && ! running "$1"; }; }

# window_gone WID: whether the window is no longer on the screen (closed, or its program ended).
window_gone() { [[ $(xwininfo -id "$1" 2>/dev/null) != *'Map State: IsViewable'* ]]; }

# window_geometry WID: prints "X Y WIDTH HEIGHT", the window's place on the root window.
window_geometry() {
  xdotool getwindowgeometry --shell "$1" 2>/dev/null |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{if (w) print x, y, w, h}' | grep .
}

# grab WID FILE: writes the window's area as one picture (FILE may be FORMAT:- for standard
# output). Read from the root window: reading a window that has just closed blocks.
grab() {
  local x y w h
  read -r x y w h < <(window_geometry "$1") || return 1
  timeout "$E2E_LIMIT" import -window root -crop "${w}x${h}+${x}+${y}" +repage -depth 8 \
    -define png:exclude-chunks=date,time "$2" 2>/dev/null
}

# screenshot WID FILE: saves the window's area as a PNG.
screenshot() { grab "$1" "png:$2"; }

# colours WID X,Y...: prints the colours of those window pixels as RRGGBB, from one screenshot.
colours() {
  local wid=$1 format='' p
  shift
  for p in "$@"; do format+="%[hex:u.p{$p}] "; done
  grab "$wid" ppm:- | convert ppm:- -format "$format" info: 2>/dev/null
}

# pixel WID X Y: prints the colour of a window pixel as RRGGBB.
pixel() { colours "$1" "$2,$3" | tr -d ' '; }

# shows WID POINTS: whether one screenshot of the window matches every point of POINTS, a
# blank-separated list of X,Y=RRGGBB (that colour) or X,Y!RRGGBB (any other colour), e.g.
# "5,5=FF0000 160,150=FFFF00 250,343!FF0000". Status 2 when the window is gone.
shows() {
  local point got i=0
  local -a where=() seen=()
  for point in $2; do where+=("${point%[=!]*}"); done
  got=$(colours "$1" "${where[@]}") || { window_gone "$1" && return 2; return 1; }
  read -r -a seen <<<"$got"
  for point in $2; do
    case $point in
      *=*) [ "${seen[$i]:-}" = "${point#*=}" ] || return 1 ;;
      *!*) [ -n "${seen[$i]:-}" ] && [ "${seen[$i]}" != "${point#*!}" ] || return 1 ;;
    esac
    i=$((i + 1))
  done
}

# wait_shows WID POINTS: waits until the window shows POINTS; fails at once if it is gone.
wait_shows() { wait_for shown_or_gone "$1" "$2" && shows "$1" "$2"; }
shown_or_gone() {
  shows "$1" "$2"
  [ $? != 1 ]
}

# wait_pixel WID X Y RRGGBB: waits until the pixel has that colour.
wait_pixel() { wait_shows "$1" "$2,$3=$4"; }

# saved_count: how many pictures the program (started by launch) said it saved.
saved_count() { answers_to_s ' picture saved as '; }
# answers_to_s [ERE]: how many times the program answered the S key (a picture saved, or
# one it could not save), or only the answers that match ERE.
answers_to_s() {
  [ -e "$E2E_TMP/err" ] || { echo 0; return; }
  grep -cE "${1:- picture saved as | cannot save the picture as }" "$E2E_TMP/err"
}
# app_err: the program's standard error without the lines of the pictures that the S key
# (in_wait) saved.
app_err() { grep -v ' picture saved as ' "$E2E_TMP/err"; }
# last_saved: the file of the last picture the program saved.
last_saved() { echo "$E2E_WORK/$(sed -n 's/.* picture saved as //p' "$E2E_TMP/err" | tail -n1)"; }

# in_wait WID: waits until the program waits for a click. S is taken only inside a click
# wait (where it saves the picture and names it on standard error), and a key pressed
# before the wait began is dropped when it begins: so S is pressed until a picture is
# saved, each time after a longer pause (1 s, 2 s, 4 s, then every 8 s). The program then
# stays in that wait until it is clicked: a click sent now is the one it takes, a check that
# something did not happen cannot pass only because the program was slow, and the picture
# on the screen is the finished one. An S pressed again while the program was in fact
# waiting is taken by the same wait, and only saves one more picture.
# It fails, saying why, as soon as the answer can no longer come: the window is gone (as
# when its program ended), the program said it cannot save the picture, or an earlier in_wait of the
# script never had an answer (each would wait out the whole limit in vain).
in_wait() {
  local wid=$1 before failed pause=10 n deadline=$((SECONDS + E2E_LIMIT))
  [ -z "${E2E_S_UNANSWERED:-}" ] || { in_wait_fails "an earlier wait had no answer to S: $E2E_S_UNANSWERED"; return 1; }
  before=$(saved_count)
  failed=$(answers_to_s ' cannot save the picture as ')
  while [ "$SECONDS" -lt "$deadline" ]; do
    # Focused, then pressed through XTEST as a keyboard would; bounded, as the window may go
    # while it is being focused (the loop below then says so).
    timeout 10 xdotool windowfocus --sync "$wid" key s 2>/dev/null
    for ((n = 0; n < pause; n++)); do
      [ "$(saved_count)" -gt "$before" ] && return 0
      if [ "$(answers_to_s ' cannot save the picture as ')" -gt "$failed" ]; then
        in_wait_fails "$(grep ' cannot save the picture as ' "$E2E_TMP/err" | tail -n1)"
        return 1
      fi
      window_gone "$wid" && { in_wait_fails "the window is gone"; return 1; }
      sleep 0.1
    done
    [ "$pause" -lt 80 ] && pause=$((pause * 2))
  done
  E2E_S_UNANSWERED="no answer to S within $E2E_LIMIT s"
  in_wait_fails "$E2E_S_UNANSWERED"
  return 1
}
in_wait_fails() { echo "$(basename "$0"): in_wait: $*" >&2; }

# ---- A real terminal (tmux), read back as a person sees it ----
# start_terminal COLUMNS: a tmux server of the script's own with one session, e2e, COLUMNS
# wide and 24 rows high; a window keeps its text after its command ends. It stops with the
# script.
start_terminal() {
  command -v tmux >/dev/null || e2e_die "needs tmux (scripts/install-deps test)"
  tmx -f /dev/null new-session -d -x "$1" -y 24 -s e2e sleep 100000 || e2e_die "tmux did not start"
  tmx set-option -g remain-on-exit on
  e2e_at_exit 'tmx kill-server 2>/dev/null'
}
tmx() { tmux -S "$E2E_TMP/tmux.sock" "$@"; }
# term COMMAND [OPTION...]: runs a shell command in a fresh terminal window, e2e:run, made
# with tmux new-window's OPTIONs (such as -e NAME=VALUE); its exit status goes to
# $E2E_TMP/status (tmux's own record of it is not always there).
term() {
  local command=$1
  shift
  tmx kill-window -t e2e:run 2>/dev/null
  rm -f "$E2E_TMP/status"
  tmx new-window -d -t e2e -n run "$@" \
    "$command; echo \$? >'$E2E_TMP/status.tmp' && mv '$E2E_TMP/status.tmp' '$E2E_TMP/status'"
}
# screen: the text of the terminal window e2e:run (the screen, and any line scrolled off it:
# tmux's own note on an ended command, left out here, can push the first line up), without
# trailing blank lines.
screen() {
  tmx capture-pane -p -S - -t e2e:run | grep -v '^Pane is dead' |
    awk '{ lines[NR] = $0 } $0 != "" { last = NR } END { for (i = 1; i <= last; i++) print lines[i] }'
}
# on_screen ERE: whether a line of the screen matches; wait_screen ERE waits until one does,
# and fails as soon as the window's command has ended without it.
on_screen() { screen | grep -qE "$1"; }
wait_screen() { wait_for on_screen_or_ended "$1" && on_screen "$1"; }
on_screen_or_ended() { on_screen "$1" || [ -s "$E2E_TMP/status" ]; }
# term_status: waits until the window's command has written its exit status to
# $E2E_TMP/status; prints it (or "timeout").
term_status() {
  wait_for test -s "$E2E_TMP/status" || { echo timeout; return 1; }
  cat "$E2E_TMP/status"
}

# press WID KEY...: the window given the keyboard focus, then the keys pressed and released
# as a person's are (through XTEST). Keys sent to a window with "xdotool key --window" are
# made-up events, and measured here a program's first made-up Escape or q after an S was
# never delivered in about a third of the runs; pressed this way, 30 runs of 30 took it.
press() { xdotool windowfocus --sync "$1" key "${@:2}"; }

# click WID X Y: one left click at window coordinates, sent now.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }

# click_shows WID X Y POINTS: once the program waits, one click at (X, Y); then waits until
# the window shows POINTS.
click_shows() { in_wait "$1" && click "$1" "$2" "$3" && wait_shows "$1" "$4"; }

# click_until WID X Y PX PY RRGGBB: click_shows with one point, pixel (PX, PY) of that colour.
click_until() { click_shows "$1" "$2" "$3" "$4,$5=$6"; }

# click_to_end WID X Y: once the program waits, one click at (X, Y); then waits until the
# window is gone (the program closed it, or ended).
click_to_end() { in_wait "$1" && click "$1" "$2" "$3" && wait_for window_gone "$1"; }

# check NAME CONDITION...: records one named check.
check() {
  local name=$1
  shift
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

# The programs' window titles (kCalculatorTitle in calculator/menu.h, kPlotterTitle in
# plotter/graphplotter.h): every script finds the windows through these.
CALC_TITLE=CALCULATOR
PLOT_TITLE="Simplecpp Canvas"
# calc_window, plot_window: find_window for the program started by launch.
calc_window() { find_window "$APP_PID" "$CALC_TITLE"; }
plot_window() { find_window "$APP_PID" "$PLOT_TITLE"; }

# pointer_out WID: the pointer leaves the frame, and with it the explorer's readout, which
# follows a pointer inside the frame however soon or late its motion arrives; a picture
# taken after the next in_wait holds no readout.
pointer_out() { xdotool mousemove --window "$1" 10 490; }

# plot_started NAME PLOTPAD STDIN_FILE [ARGS...]: plotpad launched, its first click taken
# and its finished picture waiting (it took an S), with the pointer out of the frame; sets WID.
plot_started() {
  local name=$1
  shift
  launch "$@"
  WID=$(plot_window) || e2e_die "$name: no window titled $PLOT_TITLE"
  check "$name: waiting for the first click" in_wait "$WID"
  click "$WID" 250 250
  pointer_out "$WID"
  check "$name: the finished picture waits" in_wait "$WID"
}

# The calculator's screens once fully drawn, as points for shows.
CALC_MAIN_MENU="5,5=FF0000 495,495=FF0000 160,150=FFFF00 160,250=FFFF00 360,400=FFFF00"
CALC_DIFFERENTIATOR="5,5=660066 495,495=660066 110,150=FFFF00 280,400=FFFF00"
CALC_INTEGRATOR="5,5=FFA500 495,495=FFA500 280,400=FFFF00"
CALC_EQNSOLVER="5,5=DAA520 495,495=DAA520 90,150=FFFF00 120,200=FFFF00 280,400=FFFF00"

# calc_main_menu: waits for calcpad's window (of APP_PID) to show the main menu; sets WID.
calc_main_menu() { WID=$(calc_window) && wait_shows "$WID" "$CALC_MAIN_MENU"; }

# calc_tool NAME CALCPAD MENU_X MENU_Y SUB_MENU ENTRY_Y ANSWERS WANT [WANT_ERR [STATUS]]: runs
# calcpad with ANSWERS as its standard input, clicks the main menu at (MENU_X, MENU_Y), waits
# for the sub-menu (points for shows), clicks its entry at (240, ENTRY_Y), and checks that
# the tool wrote exactly WANT, nothing on standard error (or WANT_ERR), and ended with
# status STATUS (0: the answers were taken; 1 for a refused one).
calc_tool() {
  local name=$1 calcpad=$2 menu_x=$3 menu_y=$4 sub_menu=$5 entry_y=$6 answers=$7 want=$8 want_err=${9:-}
  local status=${10:-0}
  printf '%s' "$answers" >"$E2E_TMP/answers"
  launch "$calcpad" "$E2E_TMP/answers"
  check "$name: main menu" calc_main_menu
  check "$name: sub-menu" click_shows "$WID" "$menu_x" "$menu_y" "$sub_menu"
  check "$name: the entry closes the window" click_to_end "$WID" 240 "$entry_y"
  expect_eq "$name: exit status" "$(wait_exit "$APP_PID")" "$status"
  expect_eq "$name: output" "$(cat "$E2E_TMP/out"; echo .)" "$want."
  expect_eq "$name: standard error" "$(app_err)" "$want_err"
}
