#!/usr/bin/env bash
# plotpad's dialogue fed, at each of its prompts in turn, with an answer a careless or
# hostile user might give. Whatever comes, the program must end by itself, nothing from the
# sanitizers on standard error, and standard output either the plain dialogue (a window,
# status 0) or ending in one line that refuses the answers (no window, status 1). (calcpad's tools get the same answers
# in-process, from the table of tools: tests/calculator/tools_test.cpp.)
source "$(dirname "$0")/lib.sh"
plotpad=$1
start_xvfb

# Good answers of each dialogue, one per prompt.
declare -A good=(
  [plotter]="sin(|0|1"
)
# Which prompts read a function text (the others read numbers).
declare -A function_prompt=([plotter]=0)

long_text=$(printf 'sin(%.0s' $(seq 50))
kinds=(eof letters emptyline junk longtext huge neghuge tiny negzero)

answer_for() {  # answer_for KIND GOOD -> the answer text to type
  case $1 in
    letters) echo "abc" ;;
    emptyline) printf '\n%s' "$2" ;;
    junk) echo "${2}zz#" ;;
    longtext) echo "$long_text" ;;
    huge) echo "1e308" ;;
    neghuge) echo "-1e308" ;;
    tiny) echo "1e-320" ;;
    negzero) echo "-0" ;;
  esac
}

run_case() {  # run_case DIALOGUE PROMPT KIND
  local dialogue=$1 k=$2 kind=$3 input="$E2E_TMP/in" i
  IFS='|' read -r -a answers <<<"${good[$dialogue]}"
  : >"$input"
  for i in "${!answers[@]}"; do
    if [ "$i" -lt "$k" ]; then
      printf '%s\n' "${answers[$i]}" >>"$input"
    elif [ "$i" -eq "$k" ]; then
      [ "$kind" = eof ] && break
      printf '%s\n' "$(answer_for "$kind" "${answers[$i]}")" >>"$input"
    else
      printf '%s\n' "${answers[$i]}" >>"$input"
    fi
  done
  local rc wid
  launch "$plotpad" "$input"
  # A plot that opens its window is closed from outside, as a user would; a refused one
  # ends without a window.
  local want=1
  wid=$(plot_window) && want=0 && xdotool windowclose "$wid"
  rc=$(wait_exit "$APP_PID")
  local name="$dialogue prompt $k $kind"
  expect_eq "$name: exit status" "$rc" "$want"
  if grep -q -E 'Sanitizer|runtime error' "$E2E_TMP/err"; then
    expect_eq "$name: sanitizer report" "$(head -c 2000 "$E2E_TMP/err")" ""
  fi
  # A refusal is one line, and the last thing written.
  if grep -q 'Bad input\.' "$E2E_TMP/out"; then
    local last
    last=$(tail -c 300 "$E2E_TMP/out" | tr '\r' '\n' | tail -n 1)
    check "$name: refusal comes last" grep -q 'Bad input\.' <<<"$last"
  fi
}

for dialogue in "${!good[@]}"; do
  IFS='|' read -r -a answers <<<"${good[$dialogue]}"
  for k in "${!answers[@]}"; do
    for kind in "${kinds[@]}"; do
      # A long function text only means something at a function prompt; elsewhere it is letters.
      if [ "$kind" = longtext ] && [ "${function_prompt[$dialogue]:-x}" != "$k" ]; then continue; fi
      run_case "$dialogue" "$k" "$kind"
    done
  done
done
e2e_finish
