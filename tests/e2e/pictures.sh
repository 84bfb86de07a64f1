#!/usr/bin/env bash
# Pictures without a window: calcpad --picture after each tool's dialogue (standard output
# the tool's own, byte for byte; a picture that cannot be made or written is one line on
# standard error and status 1), and plotpad's --style, --also and --derivative. No display
# is needed.
# Usage: pictures.sh CALCPAD PLOTPAD
source "$(dirname "$0")/lib.sh"
CALCPAD=$(realpath "$1")
PLOTPAD=$(realpath "$2")
W=$(mktemp -d)
trap 'rm -rf "$W"; e2e_cleanup' EXIT
unset DISPLAY WAYLAND_DISPLAY

signature() { head -c "$2" "$1" | od -An -c | tr -d ' \n'; }
# kind FILE: png, svg or pdf by the file's first bytes.
kind() {
  case "$(head -c 5 "$1")" in
    $'\x89PNG'*) echo png ;;
    '<?xml') echo svg ;;
    %PDF-) echo pdf ;;
    *) echo none ;;
  esac
}

# Each tool, with and without --picture: the same standard output and status; the picture
# of the kind its name says.
#   tool|answers|file
while IFS='|' read -r tool answers file; do
  [ -z "$tool" ] && continue
  printf "$answers" | "$CALCPAD" --tool "$tool" >"$W/plain.out" 2>"$W/plain.err"
  plain=$?
  printf "$answers" | "$CALCPAD" --tool "$tool" --picture "$W/$file" >"$W/out" 2>"$W/err"
  rc=$?
  check "$tool: the same standard output" cmp -s "$W/plain.out" "$W/out"
  expect_eq "$tool: the same status" "$rc" "$plain"
  expect_eq "$tool: nothing on standard error" "$(cat "$W/err")" ""
  expect_eq "$tool: a ${file##*.} picture" "$(kind "$W/$file")" "${file##*.}"
done <<'CASES'
differentiator|sin(\n1\n|tangent.png
differentiator|mod(\n0\n|corner.svg
integrator|0\nsin(\n0\n6.28\n|integral.pdf
integrator|1\n^1(\n-1\n1\n|area.png
quadratic|1\n-3\n2\n|quadratic.svg
quadratic|1\n2\n5\n|complex.png
cubic|1\n0\n-7\n6\n|cubic.png
CASES

# With --check the check's lines stay, the picture comes as well.
printf 'sin(\n1\n' | "$CALCPAD" --tool differentiator --check >"$W/plain.out" 2>/dev/null
printf 'sin(\n1\n' | "$CALCPAD" --tool differentiator --check --picture "$W/checked.png" >"$W/out" 2>"$W/err"
check "with --check: the same standard output" cmp -s "$W/plain.out" "$W/out"
expect_eq "with --check: a picture" "$(kind "$W/checked.png")" png

# Refused answers leave nothing to draw: the tool's own output, one line, status 1, no file.
#   tool|answers
while IFS='|' read -r tool answers; do
  [ -z "$tool" ] && continue
  printf "$answers" | "$CALCPAD" --tool "$tool" >"$W/plain.out" 2>/dev/null
  printf "$answers" | "$CALCPAD" --tool "$tool" --picture "$W/none.png" >"$W/out" 2>"$W/err"
  rc=$?
  check "$tool refused: the same standard output" cmp -s "$W/plain.out" "$W/out"
  expect_eq "$tool refused: status" "$rc" 1
  expect_eq "$tool refused: one line" "$(cat "$W/err")" "calcpad: nothing to draw, so $W/none.png was not written"
  check "$tool refused: no file" test ! -e "$W/none.png"
done <<'CASES'
differentiator|log(\n-1\n
integrator|0\nlog(\n-1\n1\n
quadratic|0\nn\n
differentiator|
CASES

# A name the picture cannot have: before the dialogue, status 2 for an unknown ending and 1
# for a folder that may not be written; a write that fails after the dialogue: status 1.
printf 'sin(\n1\n' | "$CALCPAD" --tool differentiator --picture "$W/answer.gif" >"$W/out" 2>"$W/err"
expect_eq "unknown ending: status" "$?" 2
expect_eq "unknown ending: no question" "$(cat "$W/out")" ""
check "unknown ending: one line" test "$(wc -l <"$W/err")" = 1
printf 'sin(\n1\n' | "$CALCPAD" --tool differentiator --picture "$W/missing/answer.png" >"$W/out" 2>"$W/err"
expect_eq "missing folder: status" "$?" 1
expect_eq "missing folder: no question" "$(cat "$W/out")" ""
expect_eq "missing folder: one line" "$(cat "$W/err")" \
  "calcpad: cannot write $W/missing/answer.png: No such file or directory"
printf 'sin(\n1\n' | bash -c 'ulimit -f 1; exec "$@"' - "$CALCPAD" --tool differentiator --picture "$W/big.svg" \
  >"$W/out" 2>"$W/err"
expect_eq "a write that fails: status" "$?" 1
check "a write that fails: the answer was printed" grep -q "Value of the derivative is: 0.540302" "$W/out"
check "a write that fails: one line" test "$(grep -c "^calcpad: cannot write $W/big.svg: " "$W/err")" = 1
check "a write that fails: no file" test ! -e "$W/big.svg"

# plotpad: the new options' refusals, before the dialogue, status 2, one line.
#   what|arguments
while IFS='|' read -r what args; do
  [ -z "$what" ] && continue
  eval "set -- $args"
  printf 'sin(\n0 1\n' | "$PLOTPAD" "$@" --output "$W/p.png" >"$W/out" 2>"$W/err"
  rc=$?
  expect_eq "$what: status" "$rc" 2
  expect_eq "$what: no question" "$(cat "$W/out")" ""
  check "$what: one line" test "$(wc -l <"$W/err")" = 1
done <<'CASES'
an unknown style|--style bold
an --also in bad notation|--syntax standard --also 'sin(2x'
an empty --also|--also ''
an --also of two words|--also 'sin( ^1('
an --also of 100 characters|--also 1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890
a ninth --also|--also 1 --also 2 --also 3 --also 4 --also 5 --also 6 --also 7 --also 8 --also 9
CASES

# A text of --also is read as the dialogue reads a function: characters outside the language
# are noted on standard error, and the picture is drawn all the same.
printf 'sin(\n0 1\n' | "$PLOTPAD" --also 'x^2' --output "$W/noted.png" >"$W/out" 2>"$W/err"
expect_eq "an --also with x^2: status" "$?" 0
check "an --also with x^2: the note" grep -q '^plotpad: note: characters outside the function language: "x" "^"' "$W/err"

# And what they draw, in every format: the clear style with eight more functions and the
# derivative, in the usual notation too.
for file in clear.png clear.svg clear.pdf; do
  printf 'sin(\n0 6.28\n' | "$PLOTPAD" --style clear --derivative --also 'cos(' --also 1 --also 2 --also 3 \
    --also 4 --also 5 --also 6 --also 7 --output "$W/$file" >"$W/out" 2>"$W/err"
  expect_eq "$file: status" "$?" 0
  expect_eq "$file: standard error" "$(cat "$W/err")" ""
  expect_eq "$file: the picture" "$(kind "$W/$file")" "${file##*.}"
done
# One path per curve piece: the sine's curve and its legend's line are the two strokes of its
# colour; tan( over -3 to 3 is three pieces.
printf 'sin(\n0 6.28\n' | "$PLOTPAD" --style clear --output "$W/lean.svg" >/dev/null 2>&1
expect_eq "the clear sine: strokes of the curve's colour" "$(grep -c 'stroke:rgb(0%,32.9' "$W/lean.svg")" 2
printf 'tan(\n-3 3\n' | "$PLOTPAD" --style clear --output "$W/lean.svg" >/dev/null 2>&1
expect_eq "the clear tan: strokes of the curve's colour" "$(grep -c 'stroke:rgb(0%,32.9' "$W/lean.svg")" 4
printf 'sin(\n0 6.28\n' | "$PLOTPAD" --output "$W/lean.svg" >/dev/null 2>&1
expect_eq "the classic sine: the curve's strokes, from tick to tick" "$(grep -c 'stroke:rgb(0%,0%,100%)' "$W/lean.svg")" 4
printf 'x^2 - 1\n-2 2\n' | "$PLOTPAD" --syntax standard --style clear --also '2x' --output "$W/usual.png" \
  >/dev/null 2>"$W/err"
expect_eq "the usual notation's --also: status" "$?" 0
expect_eq "the usual notation's --also: a picture" "$(kind "$W/usual.png")" png

# Through the menus, in a window: the quadratic's entry, then the picture; and plotpad's
# clear picture in the window is the one --output writes.
start_xvfb
menus_calcpad=$W/calcpad-picture
printf '#!/bin/sh\nexec "%s" --picture "%s" "$@"\n' "$CALCPAD" "$W/menu.png" >"$menus_calcpad"
chmod +x "$menus_calcpad"
want=$(printf '1\n-3\n2\n' | "$CALCPAD" --tool quadratic; echo .)
calc_tool "menus: the quadratic with --picture" "$menus_calcpad" 200 300 "$CALC_EQNSOLVER" 150 \
  $'1\n-3\n2\n' "${want%.}"
expect_eq "menus: the picture" "$(kind "$W/menu.png")" png
printf 'tan(\n-3 3\n' >"$W/tan.in"
"$PLOTPAD" --style clear --derivative --output "$W/tan.png" <"$W/tan.in" >/dev/null 2>&1
plot_started "clear window" "$PLOTPAD" "$W/tan.in" --style clear --derivative
screenshot "$WID" "$W/window.png"
expect_eq "clear window: the picture --output wrote" \
  "$(compare -metric AE "$W/window.png" "$W/tan.png" null: 2>&1)" 0
check "clear window: a click ends it" click_to_end "$WID" 250 250
expect_eq "clear window: exit status" "$(wait_exit "$APP_PID")" 0
e2e_finish
