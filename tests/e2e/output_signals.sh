#!/usr/bin/env bash
# A signal at every call of plotpad --output's write: the program is held at one call that
# touches the folder of its file (by hold_call, preloaded; the call not made yet), signalled
# there, and then the folder is looked at. Every call is held in turn, from the first, until
# the program ends before the one asked for, for a new file, a file replaced by a new one and
# a file written in place (it has a second hard link), longer and shorter than the new one:
# - SIGTERM and SIGINT end the program by the signal, leaving the old file whole or the new
#   one complete, and no temporary file;
# - SIGKILL, which no program can catch, leaves the old file whole or the new one complete
#   too, on the way by a new file; it can leave the temporary name only when it comes between
#   the naming of the new file and its rename. Written in place, the file is the old one whole
#   up to the copy (the space reserved for it changes nothing) and the new one after it; a
#   file killed in the middle of the copy is part new, part old, which no in-place write can
#   avoid.
# The same for SIGTERM and SIGINT on a file system without unnamed files (O_TMPFILE), where
# the new file has a temporary name from the start.
# Usage: output_signals.sh PLOTPAD HOLD_CALL
source "$(dirname "$0")/lib.sh"

PLOTPAD=$1
HOLD_CALL=$2
W=$(mktemp -d)
trap 'rm -rf "$W"; e2e_cleanup' EXIT
W=$(realpath "$W")
D=$W/d  # the folder of the file
printf 'sin(\n0 1\n' >"$W/answers"
"$PLOTPAD" --output "$W/new.png" <"$W/answers" >/dev/null 2>&1 || e2e_die "cannot draw the picture to compare with"
# The old contents: 20000 bytes, longer than the new picture; for a second in-place case,
# 130 bytes, shorter than it.
yes 'old contents' | head -c 20000 >"$W/old"
yes 'old contents' | head -c 130 >"$W/old.shorter"
mkfifo "$W/report"
exec 3<>"$W/report"
# A sanitized build wants its runtime first among the libraries; the preloaded one comes first.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# prepare CASE: the folder as CASE begins.
prepare() {
  rm -rf "$D"
  mkdir "$D"
  case $1 in
    replaced)
      cp "$W/old" "$D/plot.png"
      chmod 640 "$D/plot.png"
      ;;
    in-place | in-place-shorter)
      cp "$(old "$1")" "$D/plot.png"
      ln "$D/plot.png" "$D/second"
      ;;
  esac
}
# old CASE: the file of the old contents.
old() { if [ "$1" = in-place-shorter ]; then echo "$W/old.shorter"; else echo "$W/old"; fi; }

# whole CASE SIGNAL CALL: the file is the old one whole or the new one complete (or, for a
# new file, not there yet), and, written in place, still the file that both names name.
# Only SIGKILL in the middle of an in-place copy (held at the truncation that ends it) may
# find the file part new, part old.
whole() {
  local file=$D/plot.png
  case $1 in
    new) [ ! -e "$file" ] || cmp -s "$file" "$W/new.png" ;;
    replaced) cmp -s "$file" "$W/old" || { cmp -s "$file" "$W/new.png" && [ "$(stat -c %a "$file")" = 640 ]; } ;;
    in-place | in-place-shorter)
      [ "$file" -ef "$D/second" ] &&
        { cmp -s "$file" "$(old "$1")" || cmp -s "$file" "$W/new.png" || [ "$2:$3" = KILL:ftruncate ]; }
      ;;
  esac
}

# names CASE SIGNAL CALL: what the folder holds, temporary names shown as TMP.
names() { ls -A "$D" | sed 's/^\..*\.tmp$/TMP/' | sort | tr '\n' ' '; }
# left CASE SIGNAL CALL: what the folder may hold after SIGNAL at CALL.
left() {
  case $1 in
    new) [ -e "$D/plot.png" ] && echo "plot.png " || echo "" ;;
    replaced) if [ "$2" = KILL ] && [ "$3" = renameat ]; then echo "TMP plot.png "; else echo "plot.png "; fi ;;
    in-place | in-place-shorter) echo "plot.png second " ;;
  esac
}

# hold_each CASE SIGNAL CALLS...: holds the program at each call in turn and signals it
# there; CALLS are names of calls that must be among those held.
hold_each() {
  local case=$1 signal=$2 n=1 word call pid rc held=" " at
  shift 2
  while :; do
    prepare "$case"
    env HOLD_DIR="$D" HOLD_AT=$n HOLD_REPORT="$W/report" LD_PRELOAD="$HOLD_CALL" ${NO_TMPFILE:+HOLD_NO_TMPFILE=1} \
      "$PLOTPAD" --output "$D/plot.png" <"$W/answers" >/dev/null 2>"$W/err" &
    pid=$!
    if ! read -r -t "$E2E_LIMIT" -u 3 word call; then
      kill -KILL "$pid"
      e2e_die "$case: no word from the program held at call $n"
    fi
    if [ "$word" = ended ]; then
      wait "$pid"
      rc=$?
      expect_eq "$case: the write of $call calls, not held: status" "$rc" 0
      expect_eq "$case: the write not held: standard error" "$(cat "$W/err")" ""
      check "$case: the write not held: the new picture" cmp -s "$D/plot.png" "$W/new.png"
      break
    fi
    kill -s "$signal" "$pid"
    wait "$pid" 2>/dev/null
    rc=$?
    at="$case, SIG$signal${NO_TMPFILE:+ (no unnamed files)} at call $n ($call)"
    expect_eq "$at: ended by the signal" "$rc" $((128 + $(kill -l "$signal")))
    check "$at: the old file whole or the new one complete" whole "$case" "$signal" "$call"
    expect_eq "$at: what the folder holds" "$(names)" "$(left "$case" "$signal" "$call")"
    held+="$call "
    n=$((n + 1))
  done
  echo "$case, SIG$signal${NO_TMPFILE:+, no unnamed files}: held at$held"
  for call in "$@"; do
    check "$case, SIG$signal: held at $call too" test "${held/ $call /}" != "$held"
  done
}

for signal in TERM INT; do
  hold_each new "$signal" openat pwrite fsync linkat
  hold_each replaced "$signal" openat fchmod pwrite fsync linkat renameat
  hold_each in-place "$signal" fallocate pwrite ftruncate fsync close
  hold_each in-place-shorter "$signal" fallocate pwrite ftruncate fsync close
done
hold_each new KILL pwrite linkat
hold_each replaced KILL pwrite linkat renameat
hold_each in-place KILL fallocate pwrite ftruncate
hold_each in-place-shorter KILL fallocate pwrite ftruncate
# On a file system without unnamed files, the new file has a temporary name from the start.
NO_TMPFILE=1
for signal in TERM INT; do
  hold_each new "$signal" openat pwrite fsync renameat
  hold_each replaced "$signal" openat fchmod pwrite fsync renameat
done
e2e_finish
