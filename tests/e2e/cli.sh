#!/usr/bin/env bash
# The command line of both programs: the options and their refusals, calcpad --tool with
# the dialogues the menus lead to, and standard output that cannot be written (/dev/full,
# closed). What needs no window runs without a display; the paths through a window run in
# a private X server.
source "$(dirname "$0")/lib.sh"
calcpad=$1
plotpad=$2
version=$3
tables=$4
# The tools and the picture formats, from their tables (tests/e2e/tables.cpp).
mapfile -t tools < <("$tables" tools | cut -d' ' -f1)
mapfile -t formats < <("$tables" formats | cut -d' ' -f1)
[ ${#tools[@]} -gt 0 ] && [ ${#formats[@]} -gt 0 ] || e2e_die "no tools or formats from $tables"
# joined SEPARATOR LAST WORDS...: "a, b or c".
joined() {
  local sep=$1 last=$2 out=$3 k
  shift 3
  for ((k = 1; k <= $#; k++)); do
    if [ "$k" -eq $# ]; then out+="$last${!k}"; else out+="$sep${!k}"; fi
  done
  printf '%s' "$out"
}

# is_help PROGRAM OPTIONS...: whether OUT is a usage text for PROGRAM listing those options.
is_help() {
  local prog=$1 option
  shift
  [[ $OUT == "Usage: $prog "* ]] || return 1
  for option in "$@"; do [[ $OUT == *"  $option"* ]] || return 1; done
}

# ---- The options: status, standard output, standard error -------------------------------
# args_case NAME PROGRAM STATUS STDOUT STDERR [ARGS...]: STDOUT "@help" stands for a usage
# text; no display is set, standard input is empty.
args_case() {
  local name=$1 prog=$2 status=$3 out=$4 err=$5
  shift 5
  headless "$prog" "" "$@"
  expect_eq "$name: status" "$RC" "$status"
  if [ "$out" = @help ]; then
    check "$name: a usage text on standard output" is_help "$(basename "$prog")" "-h, --help" --version
  else
    expect_eq "$name: standard output" "$OUT" "$out."
  fi
  expect_eq "$name: standard error" "$ERR" "$err."
}
try() { printf "%s: %s (try '%s --help')\n" "$1" "$2" "$1"; }
no_display=$'calcpad: cannot open a window: no display (DISPLAY is not set); without a window, use \'calcpad --tool NAME\'\n'

args_case "calcpad --help" "$calcpad" 0 @help "" --help
check "calcpad --help: lists --tool" is_help calcpad "--tool NAME" --repeat
for tool in "${tools[@]}"; do
  check "calcpad --help: names $tool" grep -q "$tool" "$E2E_TMP/out"
done
check "calcpad --help: tells the exit statuses" grep -q '^Exit status: 0 when every answer was taken' "$E2E_TMP/out"
args_case "calcpad --version" "$calcpad" 0 "calcpad $version"$'\n' "" --version
args_case "calcpad --vers (an abbreviation)" "$calcpad" 0 "calcpad $version"$'\n' "" --vers
args_case "calcpad unknown option" "$calcpad" 2 "" "$(try calcpad "unknown option '--bogus'")"$'\n' --bogus
args_case "calcpad unknown short option" "$calcpad" 2 "" "$(try calcpad "unknown option '-x'")"$'\n' -x
args_case "calcpad --tool without a name" "$calcpad" 2 "" "$(try calcpad "option '--tool' needs a value")"$'\n' --tool
args_case "calcpad --tool with an unknown name" "$calcpad" 2 "" \
  "$(try calcpad "unknown tool 'plotter': the tools are $(joined ", " ", " "${tools[@]}")")"$'\n' --tool=plotter
args_case "calcpad --version with a value" "$calcpad" 2 "" "$(try calcpad "option '--version' takes no value")"$'\n' --version=2
args_case "calcpad stray argument" "$calcpad" 2 "" "$(try calcpad "unexpected argument 'quadratic'")"$'\n' quadratic
args_case "calcpad stray argument after --" "$calcpad" 2 "" "$(try calcpad "unexpected argument '--help'")"$'\n' -- --help
args_case "calcpad without arguments or display, as before" "$calcpad" 1 "" "$no_display"
args_case "plotpad --help" "$plotpad" 0 @help "" --help
check "plotpad --help: tells of the S key" grep -q "S key" "$E2E_TMP/out"
check "plotpad --help: lists --repeat" is_help plotpad --repeat
check "plotpad --help: tells the exit statuses" grep -q '^Exit status: 0 when the answers gave a picture' "$E2E_TMP/out"
args_case "plotpad --repeat with --output" "$plotpad" 2 "" \
  "$(try plotpad "--repeat asks again after each window: it does not go with --output")"$'\n' --repeat --output x.png
args_case "plotpad --version" "$plotpad" 0 "plotpad $version"$'\n' "" --version
args_case "plotpad unknown option" "$plotpad" 2 "" "$(try plotpad "unknown option '--tool'")"$'\n' --tool quadratic
args_case "plotpad stray argument" "$plotpad" 2 "" "$(try plotpad "unexpected argument 'sin('")"$'\n' "sin("

args_case "plotpad --output without a file" "$plotpad" 2 "" "$(try plotpad "option '--output' needs a value")"$'\n' --output
args_case "plotpad --output of an unknown format" "$plotpad" 2 "" \
  "$(try plotpad "cannot tell the picture format of '$E2E_TMP/plot.jpg': the name must end in $(joined ", " " or " "${formats[@]/#/.}")")"$'\n' \
  --output "$E2E_TMP/plot.jpg"
check "plotpad --output of an unknown format: no file" [ ! -e "$E2E_TMP/plot.jpg" ]

# -h is --help, and the help ends with the function language as the README shows it.
readme_language=$(sed -n '/^<!-- The function language as --help shows it/,/^<!-- End of the function language/p' \
  "$(dirname "$0")/../../README.md" | sed '1,2d;$d' | sed '$d')
[ -n "$readme_language" ] || e2e_die "no function language in the README"
ends_with_language() { [[ $help == *$'\n'"$readme_language"$'\n.' ]]; }
for prog in "$calcpad" "$plotpad"; do
  headless "$prog" "" --help
  help=$OUT
  args_case "$(basename "$prog") -h" "$prog" 0 @help "" -h
  expect_eq "$(basename "$prog") -h: the same as --help" "$OUT" "$help"
  check "$(basename "$prog") --help: ends with the function language of the README" ends_with_language
done

# With no display, plotpad says so before its first question, naming what works without
# a window.
no_plot_display=$'plotpad: cannot open a window: no display (DISPLAY is not set); without a window, use \'plotpad --output FILE\'\n'
headless "$plotpad" $'sin(\n0 1000000000\n'
expect_eq "plotpad without a display: status" "$RC" 1
expect_eq "plotpad without a display: no question asked" "$OUT" "."
expect_eq "plotpad without a display: the line" "$ERR" "$no_plot_display."

# ---- plotpad --output -------------------------------------------------------------------
PROMPTS="ENTER THE EQUATION: Enter the range: "
# near PNG X Y R G B: whether a pixel within 2 of (X, Y) is within 60 of that colour in each
# component (vector pictures are drawn with smoothed edges).
near() {
  convert "$1" -crop "5x5+$(($2 - 2))+$(($3 - 2))" -depth 8 txt:- 2>/dev/null | tr '(,)' '   ' |
    awk -v r="$4" -v g="$5" -v b="$6" '
      function d(p, q) { return p > q ? p - q : q - p }
      NR > 1 && d($3, r) <= 60 && d($4, g) <= 60 && d($5, b) <= 60 { f = 1 }
      END { exit !f }'
}
# «sin(» over [0, 1], as tests/e2e/plotpad.sh draws it: the frame's sides, the curve at
# column 300 and near its end.
holds_plot() {
  near "$1" 250 50 255 0 0 && near "$1" 50 250 255 0 0 && near "$1" 450 250 255 0 0 && near "$1" 250 450 255 0 0 &&
    near "$1" 300 172 0 0 255 && near "$1" 440 57 0 0 255 && near "$1" 400 300 255 255 255
}
for format in "${formats[@]}"; do
  file=$E2E_TMP/sin.$format
  headless "$plotpad" $'sin(\n0 1\n' --output "$file"
  expect_eq "--output $format: status" "$RC" 0
  expect_eq "--output $format: the dialogue" "$OUT" "$PROMPTS."
  expect_eq "--output $format: standard error" "$ERR" "."
  case $format in
    png) cp "$file" "$E2E_TMP/drawn-png.png" ;;
    svg) rsvg-convert -w 500 -h 500 "$file" -o "$E2E_TMP/drawn-svg.png" ;;
    pdf) pdftoppm -png -r 72 -singlefile "$file" "$E2E_TMP/drawn-pdf" ;;
    *) convert "$file" -resize 500x500 "$E2E_TMP/drawn-$format.png" ;;  # a new format: rendered as ImageMagick can
  esac
  check "--output $format: parses into a 500 x 500 picture" \
    [ "$(identify -format '%w %h' "$E2E_TMP/drawn-$format.png" 2>/dev/null)" = "500 500" ]
  check "--output $format: holds the frame and the curve" holds_plot "$E2E_TMP/drawn-$format.png"
done
check "--output svg: vector shapes" grep -q "<path" "$E2E_TMP/sin.svg"

# A file that cannot be written: one line before the questions, status 1, and nothing
# left behind (tests/e2e/output_file.sh has the files the user may not write, links, modes
# and failed writes).
mkdir -p "$E2E_TMP/taken/folder.png"
headless "$plotpad" $'sin(\n0 1\n' --output "$E2E_TMP/taken/folder.png"
expect_eq "--output over a folder: status" "$RC" 1
expect_eq "--output over a folder: no question asked" "$OUT" "."
expect_eq "--output over a folder: the line" "$ERR" \
  "plotpad: cannot write $E2E_TMP/taken/folder.png: Is a directory"$'\n.'
expect_eq "--output over a folder: nothing left beside it" "$(ls -A "$E2E_TMP/taken")" "folder.png"
headless "$plotpad" $'sin(\n0 1\n' --output "$E2E_TMP/missing/plot.pdf"
expect_eq "--output into a missing folder: status" "$RC" 1
expect_eq "--output into a missing folder: the line" "$ERR" \
  "plotpad: cannot write $E2E_TMP/missing/plot.pdf: No such file or directory"$'\n.'
# Refused answers: the refusal as in the window's dialogue, no file, status 1.
headless "$plotpad" $'log(\n-2 -1\n' --output "$E2E_TMP/none.png"
expect_eq "--output, nothing to plot: status" "$RC" 1
expect_eq "--output, nothing to plot: the dialogue" "$OUT" \
  "${PROMPTS}Nothing to plot: the function is defined nowhere in the range."$'\n.'
expect_eq "--output, nothing to plot: the line" "$ERR" \
  "plotpad: nothing to draw, so $E2E_TMP/none.png was not written"$'\n.'
check "--output, nothing to plot: no file" [ ! -e "$E2E_TMP/none.png" ]

# ---- calcpad --tool: the dialogues of tests/e2e/calculus.sh and solvers.sh ----------------
ask_point="ENTER THE FUNCTION: Enter the point at which derivative is to be computed: "
press=$'Press 0 to find the integral of a function in a given range:\nPress 1 to find the area of a function in a given range:\n'
limits=$'ENTER THE FUNCTION:Specify the lower limit\nSpecify the upper limit\n'
quad_ask_a=$'For the quadratic equation ax^2 + bx^1 + c = 0 :\nEnter the value of a:\n'
quad_ask_bc=$'Enter the value of b:\nEnter the value of c:\n'
cubic_ask=$'ENTER a (NON-ZERO!!): \nENTER b: \nENTER c: \nENTER d: \n'
# TOOL ANSWERS OUTPUT STATUS: status 0 for answers taken, 1 for a refused one.
tool_cases=(
  differentiator $'sin(\n0\n' "$ask_point"$'\nFunct1ion is differentiable at 0\nValue of the derivative is: 1' 0
  differentiator $'mod(\n0\n' "$ask_point"$'\nFunct1ion is not differentiable at 0' 0
  differentiator $'log(\n-1\n' "$ask_point"$'\nBad input.Point not in domain. ' 1
  integrator $'0\n^1(\n0\n1\n' "$press$limits"$'Definite integral between the limits 0 and 1 is 0.5\n' 0
  integrator $'1\n^1(\n1\n-1\n' "$press$limits"$'Area between the limits 1 and -1 is 1\n' 0
  integrator $'0\nlog(\n-1\n1\n' "$press${limits}Bad input.Please check the domain! " 1
  integrator $'2\n' "${press}Bad input.Expected 0 or 1 for the choice."$'\n' 1
  quadratic $'0\ny\n1\n-3\n2\n' "$quad_ask_a"$'PLEASE enter a non - zero value of a!!!\nDo you want to try again ?(y/n)\n'"$quad_ask_a$quad_ask_bc"$'\nROOTS ARE REAL AND DIFFERENT.\nRoot 1 = 2\nRoot 2 = 1\n' 0
  quadratic $'0\nn\n' "$quad_ask_a"$'PLEASE enter a non - zero value of a!!!\nDo you want to try again ?(y/n)\nEXIT\n' 1
  quadratic $'-1\n2\n-5\n' "$quad_ask_a$quad_ask_bc"$'\nROOTS ARE COMPLEX AND DIFFERENT\nRoot 1 = 1 + -2 i\nRoot 2 = 1 - -2 i\n' 0
  cubic $'-1\n0\n7\n-6\n' "${cubic_ask}THREE REAL ROOTS: 2,1,-3" 0
  cubic $'1 0 0 -1e30\n' "${cubic_ask}ONLY ONE REAL ROOT: 1e+10" 0
  cubic $'0\n' $'ENTER a (NON-ZERO!!): \nBad input.Expected a non-zero number for a.\n' 1
)
declare -A has_case=()
for ((k = 0; k < ${#tool_cases[@]}; k += 4)); do
  tool=${tool_cases[k]} answers=${tool_cases[k + 1]} want=${tool_cases[k + 2]} status=${tool_cases[k + 3]}
  has_case[$tool]=1
  name="--tool $tool, answers $(printf '%q' "$answers")"
  headless "$calcpad" "$answers" --tool "$tool"
  expect_eq "$name: status" "$RC" "$status"
  expect_eq "$name: output" "$OUT" "$want."
  expect_eq "$name: standard error" "$ERR" "."
  # Asked again, the same dialogue twice (a line break between them where the first did not
  # end its line), then the end of input at the first question of a third: nothing refused there.
  headless "$calcpad" "$answers$answers" --tool "$tool" --repeat
  expect_eq "$name, twice with --repeat: status" "$RC" "$status"
  [[ $want == *$'\n' ]] || want+=$'\n'
  check "$name, twice with --repeat: the dialogue twice, then the next one's start" \
    test "${OUT#"$want$want"}" != "$OUT"
  check "$name, twice with --repeat: nothing refused after them" \
    test "$(grep -c 'Bad input\.' <<<"${OUT#"$want$want"}")" = 0
done
# Every tool of the table, whatever its answers: the end of input at its first question is
# refused (status 1), and with --repeat it ends the run, with nothing refused (status 0).
for tool in "${tools[@]}"; do
  check "--tool $tool: has answers tested here" test -n "${has_case[$tool]:-}"
  headless "$calcpad" "" --tool "$tool"
  expect_eq "--tool $tool, no input: status" "$RC" 1
  check "--tool $tool, no input: refused last" grep -q 'Bad input\.' <<<"$(tail -n 1 "$E2E_TMP/out")"
  headless "$calcpad" "" --tool "$tool" --repeat
  expect_eq "--tool $tool --repeat, no input: status" "$RC" 0
  check "--tool $tool --repeat, no input: nothing refused" test "$(grep -c 'Bad input\.' "$E2E_TMP/out")" = 0
  expect_eq "--tool $tool --repeat, no input: standard error" "$ERR" "."
done
# A refused answer under --repeat: reported, the dialogue starts again on the next line,
# and the run ends with status 1.
headless "$calcpad" $'sin( zero 7\nsin( 0\n' --tool differentiator --repeat
expect_eq "--repeat, a refused point: status" "$RC" 1
expect_eq "--repeat, a refused point: output" "$OUT" \
  "${ask_point}Bad input.Expected a number for the point."$'\n'"$ask_point"$'\nFunct1ion is differentiable at 0\nValue of the derivative is: 1\nENTER THE FUNCTION: .'
# plotpad asks again too; without a display it says so before its first question.
headless "$plotpad" $'sin(\n0 1\n' --repeat
expect_eq "plotpad --repeat without a display: status" "$RC" 1
expect_eq "plotpad --repeat without a display: no question asked" "$OUT" "."

# ---- A function with characters outside the language ---------------------------------------
# outside_case NAME PROGRAM INPUT STDOUT NAMED [ARGS...]: one note on standard error naming
# NAMED, and the same standard output and status 0 whether standard error is kept or
# thrown away.
note_line() {
  printf '%s: note: characters outside the function language: %s. It has no letter for the variable: x is ^1(, x squared ^2(; see %s --help.' \
    "$1" "$2" "$1"
  case $2 in *'"x"'* | *'")"'*) printf ' To type x^2 or sin(x) as usual, start %s --syntax standard.' "$1" ;; esac
}
outside_case() {
  local name=$1 prog=$2 input=$3 out=$4 named=$5
  shift 5
  headless "$prog" "$input" "$@"
  expect_eq "$name: status" "$RC" 0
  expect_eq "$name: output" "$OUT" "$out."
  expect_eq "$name: the note" "$ERR" "$(note_line "$(basename "$prog")" "$named")"$'\n.'
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$prog" "$@" <"$E2E_TMP/in" >"$E2E_TMP/out" 2>/dev/null
  expect_eq "$name, 2>/dev/null: status" "$?" 0
  expect_eq "$name, 2>/dev/null: output" "$(cat "$E2E_TMP/out"; echo .)" "$out."
}
outside_case "--tool differentiator, x^2" "$calcpad" $'x^2\n2\n' \
  "$ask_point"$'\nFunct1ion is differentiable at 2\nValue of the derivative is: 0' '"x" "^"' --tool differentiator
outside_case "--tool integrator, x^2" "$calcpad" $'0\nx^2\n0\n1\n' \
  "$press$limits"$'Definite integral between the limits 0 and 1 is 2\n' '"x" "^"' --tool integrator
outside_case "plotpad --output, x^2" "$plotpad" $'x^2\n0 1\n' "$PROMPTS" '"x" "^"' --output "$E2E_TMP/x2-quiet.png"
headless "$plotpad" $'x^2\n0 1\n' --output "$E2E_TMP/x2.png"
check "plotpad --output, x^2: the same picture with standard error thrown away" \
  cmp -s "$E2E_TMP/x2.png" "$E2E_TMP/x2-quiet.png"

# ---- Standard output that cannot be written ----------------------------------------------
# lost NAME PROGRAM INPUT WHERE STATUS [ARGS...]: standard output on /dev/full (WHERE
# "full") or closed ("closed"); one line on standard error and the status.
lost() {
  local name=$1 prog=$2 input=$3 where=$4 status=$5 reason
  shift 5
  printf '%s' "$input" >"$E2E_TMP/in"
  if [ "$where" = full ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY timeout "$E2E_LIMIT" "$prog" "$@" <"$E2E_TMP/in" >/dev/full 2>"$E2E_TMP/err"
    RC=$? reason="No space left on device"
  else
    env -u DISPLAY -u WAYLAND_DISPLAY timeout "$E2E_LIMIT" "$prog" "$@" <"$E2E_TMP/in" >&- 2>"$E2E_TMP/err"
    RC=$? reason="Bad file descriptor"
  fi
  expect_eq "$name: status" "$RC" "$status"
  expect_eq "$name: standard error" "$(cat "$E2E_TMP/err")" "$(basename "$prog"): write error: $reason"
}
lost "--tool differentiator > /dev/full" "$calcpad" $'sin(\n0\n' full 1 --tool differentiator
lost "--tool integrator > /dev/full" "$calcpad" $'0\n^1(\n0\n1\n' full 1 --tool integrator
lost "--tool integrator refusing > /dev/full" "$calcpad" $'0\nlog(\n-1\n1\n' full 1 --tool integrator
lost "--tool quadratic > /dev/full" "$calcpad" $'1\n-3\n2\n' full 1 --tool quadratic
lost "--tool cubic > /dev/full" "$calcpad" $'-1\n0\n7\n-6\n' full 1 --tool cubic
lost "--tool cubic refusing > /dev/full" "$calcpad" $'0\n' full 1 --tool cubic
lost "--tool quadratic, closed" "$calcpad" $'1\n-3\n2\n' closed 1 --tool quadratic
lost "calcpad --help > /dev/full" "$calcpad" "" full 1 --help
lost "plotpad --version > /dev/full" "$plotpad" "" full 1 --version
# Without a display nothing is written to standard output: the window's line alone.
printf 'sin(\n0 1\n' >"$E2E_TMP/in"
env -u DISPLAY -u WAYLAND_DISPLAY timeout "$E2E_LIMIT" "$plotpad" <"$E2E_TMP/in" >/dev/full 2>"$E2E_TMP/err"
expect_eq "plotpad without a display > /dev/full: status" "$?" 1
expect_eq "plotpad without a display > /dev/full: standard error" "$(cat "$E2E_TMP/err")" "${no_plot_display%$'\n'}"
lost "plotpad --output > /dev/full" "$plotpad" $'sin(\n0 1\n' full 1 --output "$E2E_TMP/full.png"
check "plotpad --output > /dev/full: the picture is written all the same" [ -s "$E2E_TMP/full.png" ]
# Nothing written, nothing lost: a usage error keeps its status.
printf '' >"$E2E_TMP/in"
env -u DISPLAY "$calcpad" --bogus <"$E2E_TMP/in" >/dev/full 2>/dev/null
expect_eq "calcpad --bogus > /dev/full: status" "$?" 2

# ---- The same through the windows --------------------------------------------------------
start_xvfb
# full_launch PROGRAM INPUT: launch with standard output on /dev/full.
full_launch() { launch bash "$2" -c 'exec "$@" >/dev/full' - "$1"; }
# ended_lost NAME PROGRAM_NAME: the program of APP_PID ended with status 1 and the write error.
ended_lost() {
  expect_eq "$1: status" "$(wait_exit "$APP_PID")" 1
  expect_eq "$1: standard error" "$(app_err)" "$2: write error: No space left on device"
}

# plotpad's refusals open no window (but plotpad connects to the display before asking).
for answers in $'sin(\n5 1\n' $'sin(\nabc\n'; do
  printf '%s' "$answers" >"$E2E_TMP/in"
  timeout "$E2E_LIMIT" "$plotpad" <"$E2E_TMP/in" >/dev/full 2>"$E2E_TMP/err"
  RC=$? name="plotpad refusing $(printf %q "$answers") > /dev/full"
  expect_eq "$name: status" "$RC" 1
  expect_eq "$name: standard error" "$(cat "$E2E_TMP/err")" "plotpad: write error: No space left on device"
done

printf '' >"$E2E_TMP/empty"
full_launch "$calcpad" "$E2E_TMP/empty"
check "menus, Graph Plotter: main menu" calc_main_menu
check "menus, Graph Plotter: the window closes" click_to_end "$WID" 240 150
ended_lost "menus, Graph Plotter > /dev/full" calcpad

printf '1\n-3\n2\n' >"$E2E_TMP/quadratic"
full_launch "$calcpad" "$E2E_TMP/quadratic"
check "menus, quadratic: main menu" calc_main_menu
check "menus, quadratic: sub-menu" click_shows "$WID" 200 300 "$CALC_EQNSOLVER"
check "menus, quadratic: the window closes" click_to_end "$WID" 240 150
ended_lost "menus, quadratic > /dev/full" calcpad

printf 'sin(\n0 1\n' >"$E2E_TMP/plot"
full_launch "$plotpad" "$E2E_TMP/plot"
WID=$(plot_window) || e2e_die "no plotpad window"
check "plot: drawn after the first click" click_until "$WID" 250 250 50 250 FF0000
check "plot: the window closes" click_to_end "$WID" 250 250
ended_lost "plot to its end > /dev/full" plotpad

# The window's picture once drawn is the --output PNG of the same plot, pixel for pixel.
launch "$plotpad" "$E2E_TMP/plot"
WID=$(plot_window) || e2e_die "no plotpad window"
check "window and file: drawn after the first click" click_until "$WID" 250 250 50 250 FF0000
# The pointer leaves the frame, where the explorer's readout follows it: the picture then
# holds no readout, however soon or late the motion arrived. The S key that in_wait presses
# comes after the motion: once the program has answered it, it has taken the motion, and the
# picture on the screen is the finished one.
xdotool mousemove --window "$WID" 5 5
check "window and file: waiting for the second click" in_wait "$WID"
screenshot "$WID" "$E2E_TMP/window.png"
expect_eq "window and file: the same picture" \
  "$(compare -metric AE "$E2E_TMP/window.png" "$E2E_TMP/sin.png" null: 2>&1)" 0
check "window and file: the window closes" click_to_end "$WID" 250 250
expect_eq "window and file: status" "$(wait_exit "$APP_PID")" 0

# The window closed from outside ends the program in the canvas (its own exit): the lost
# output is still told.
full_launch "$plotpad" "$E2E_TMP/plot"
WID=$(plot_window) || e2e_die "no plotpad window"
xdotool windowclose "$WID"
ended_lost "plot window closed > /dev/full" plotpad
e2e_finish
