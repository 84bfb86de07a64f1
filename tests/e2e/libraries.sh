#!/usr/bin/env bash
# What each program loads, from the dynamic linker's own account of every object it maps
# (LD_DEBUG=files), at start and later: a console tool, --help and --version map neither the
# drawing's libraries (cairo, fontconfig) nor the window's (SDL); a picture without a window
# (plotpad --output, calcpad --picture) maps the drawing's alone; a window maps both. No
# display is needed.
# Usage: libraries.sh CALCPAD PLOTPAD
source "$(dirname "$0")/lib.sh"
CALCPAD=$(realpath "$1")
PLOTPAD=$(realpath "$2")
cd "$E2E_WORK" || e2e_die "no folder"

# mapped: the names of the objects the last run mapped, one a line.
mapped() { sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) .*generating link map.*/\1/p' "$E2E_TMP/err" | xargs -r -n1 basename; }

# Each case: the program and its arguments, its standard input, and whether it maps the
# drawing's libraries (cairo and fontconfig, and the canvas's drawing module) and the
# window's (SDL, and the window module).
while IFS='|' read -r command input drawing window; do
  # shellcheck disable=SC2086
  printf "$input" | env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files $command >/dev/null 2>"$E2E_TMP/err"
  libs=$(mapped)
  check "$command: maps something (the account is read)" grep -q '^libc\.so' <<<"$libs"
  for lib in libcairo.so libfontconfig.so drawing.so; do
    if [ "$drawing" = yes ]; then check "$command maps $lib" grep -q "^$lib" <<<"$libs"
    else check "$command does not map $lib" bash -c '! grep -q "^$0" <<<"$1"' "$lib" "$libs"; fi
  done
  for lib in libSDL2 window.so; do
    if [ "$window" = yes ]; then check "$command maps $lib" grep -q "^$lib" <<<"$libs"
    else check "$command does not map $lib" bash -c '! grep -q "^$0" <<<"$1"' "$lib" "$libs"; fi
  done
done <<CASES
$CALCPAD --version||no|no
$CALCPAD --help||no|no
$CALCPAD --tool quadratic|1\n-3\n2\n|no|no
$CALCPAD --tool differentiator|sin(\n0\n|no|no
$CALCPAD --tool integrator|0\nsin(\n0 1\n|no|no
$CALCPAD --tool cubic --picture roots.png|1\n0\n-7\n6\n|yes|no
$PLOTPAD --version||no|no
$PLOTPAD --help||no|no
$PLOTPAD --output sine.png|sin(\n0 1\n|yes|no
$PLOTPAD --output sine.svg|sin(\n0 1\n|yes|no
$PLOTPAD|sin(\n0 1\n|yes|yes
CASES

e2e_finish
