#!/usr/bin/env bash
# scripts/install-deps on machines it cannot see from here: stand-ins for dpkg-query (what is
# installed), apt-cache (which packages the lists offer) and apt-get (which records what it
# is asked to install, and can simulate that install with the real apt-get -s) come first
# on PATH. The package lists are this machine's own, so every name of every group is
# resolved against the real Debian release.
# Usage: install_deps_test.sh SOURCE_DIR
set -uo pipefail
script=$(cd "$1" && pwd)/scripts/install-deps
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in apt-cache apt-get; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing: this test needs Debian's apt"; exit 1; }
done
real_apt_cache=$(command -v apt-cache)
real_apt_get=$(command -v apt-get)

groups=(run test bench lint fuzz package pictures)
# Every name of every group, alternatives and optional ones included.
# (Comments first: a bracket in one must not end its group.)
names_in_script=$(sed 's/#.*//' "$script" | sed -n '/^group_[a-z]*=(/,/)/p' | tr -d '()"' |
  sed 's/^group_[a-z]*=//' | sed 's/[ |]/\n/g' | sed 's/?$//' | grep -v '^$' | LC_ALL=C sort -u)
# The real answers of apt-cache policy, asked for once, all together, one file per name.
mkdir -p "$tmp/policy"
# shellcheck disable=SC2086 # one name per word
"$real_apt_cache" policy $names_in_script 2>/dev/null |
  awk -v dir="$tmp/policy" '/^[^ ]/ { name = $0; sub(/:$/, "", name); file = dir "/" name } file { print > file }'
for n in $names_in_script; do [ -f "$tmp/policy/$n" ] || : >"$tmp/policy/$n"; done

stub=$tmp/bin
mkdir -p "$stub"
# dpkg-query -W: the packages named in $INSTALLED, nothing else (unknown names say nothing).
cat >"$stub/dpkg-query" <<'EOF'
#!/usr/bin/env bash
for n in "${@:3}"; do
  for i in ${INSTALLED:-}; do
    [ "$n" = "$i" ] && echo "$n install ok installed"
  done
done
exit 0
EOF
# apt-cache policy NAME: the real answer (nothing for the names in $UNKNOWN), then a long
# version table, written line by line as apt-cache itself may: a reader that stops at the
# first match ends this writer with SIGPIPE, every time.
cat >"$stub/apt-cache" <<EOF
#!/usr/bin/env bash
[ "\$1" = policy ] || exec "$real_apt_cache" "\$@"
for u in \${UNKNOWN:-}; do [ "\$2" = "\$u" ] && exit 0; done
[ -f "$tmp/policy/\$2" ] || { echo "apt-cache stand-in: no answer kept for \$2" >&2; exit 100; }
cat "$tmp/policy/\$2"
for _ in \$(seq 3000); do echo "        500 http://deb.debian.org/debian bookworm/main amd64 Packages"; done
EOF
# apt-get: update does nothing; install records the names and, with $SIMULATE set,
# simulates the install of them all on this release.
cat >"$stub/apt-get" <<EOF
#!/usr/bin/env bash
echo "\$*" >>"$tmp/apt-get.calls"
[ "\$1" = update ] && exit 0
names=()
for a in "\${@:2}"; do [ "\${a#-}" = "\$a" ] && names+=("\$a"); done
printf '%s\n' "\${names[@]}" >"$tmp/installed-names"
[ -z "\${SIMULATE:-}" ] || "$real_apt_get" install -s -qq --no-install-recommends "\${names[@]}" >"$tmp/simulation" 2>&1
EOF
printf '#!/bin/sh\nexec "$@"\n' >"$stub/sudo"
chmod +x "$stub"/*
# run_deps [VAR=VALUE...] -- GROUP...: install-deps with the stand-ins; output in $tmp/out.
run_deps() {
  local envs=()
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  rm -f "$tmp/apt-get.calls" "$tmp/installed-names" "$tmp/simulation"
  env PATH="$stub:$PATH" "${envs[@]}" bash "$script" "$@" >"$tmp/out" 2>&1
}

# 1. Nothing installed: every group resolves, one package per entry, and the install of all
#    of them together simulates cleanly on this release.
for g in "${groups[@]}"; do
  if ! run_deps -- "$g"; then
    fail "group $g on a machine with nothing installed: $(cat "$tmp/out")"
    continue
  fi
  grep -q '^update' "$tmp/apt-get.calls" 2>/dev/null || fail "group $g: the package lists were not updated first"
  [ -s "$tmp/installed-names" ] || fail "group $g: nothing was installed"
done
if run_deps SIMULATE=1 -- "${groups[@]}"; then
  names=$(LC_ALL=C sort -u "$tmp/installed-names")
  for n in build-essential cmake libsdl2-dev libcairo2-dev libfontconfig-dev libgtest-dev xvfb \
           xdotool tmux file dpkg-dev libbenchmark-dev clang-tidy cppcheck clang; do
    grep -qx "$n" <<<"$names" || fail "every group: $n was not installed (asked for: ${names//$'\n'/ })"
  done
  grep -q '|' <<<"$names" && fail "an entry with alternatives was passed on whole: $names"
  grep -q '?' <<<"$names" && fail "an optional entry was passed on with its mark: $names"
  grep -q '^Inst ' "$tmp/simulation" 2>/dev/null || grep -q '^Conf ' "$tmp/simulation" 2>/dev/null ||
    fail "apt-get -s install did not simulate the install: $(head -5 "$tmp/simulation")"
else
  fail "every group on a machine with nothing installed: $(cat "$tmp/out")"
fi

# 2. Everything installed: quick and silent, the package lists untouched.
if run_deps INSTALLED="${names_in_script//$'\n'/ }" -- "${groups[@]}"; then
  [ -s "$tmp/out" ] && fail "everything installed: it said $(cat "$tmp/out")"
  [ -e "$tmp/apt-get.calls" ] && fail "everything installed: apt-get ran: $(cat "$tmp/apt-get.calls")"
else
  fail "everything installed: status $? ($(cat "$tmp/out"))"
fi

# 3. Alternatives: an installed one is kept; otherwise the first that the lists offer.
if run_deps INSTALLED=libfontconfig1-dev -- run; then
  grep -q fontconfig "$tmp/installed-names" && fail "an installed alternative was installed again"
else
  fail "installed alternative: $(cat "$tmp/out")"
fi
if run_deps UNKNOWN=libfontconfig-dev -- run; then
  grep -qx libfontconfig1-dev "$tmp/installed-names" || fail "the second alternative was not taken"
else
  fail "second alternative: $(cat "$tmp/out")"
fi

# 4. A package the lists do not offer: a required one is named and stops it; an optional one
#    is left out quietly.
if run_deps UNKNOWN=tmux -- test; then
  fail "a required package that does not exist was accepted"
else
  grep -qx 'install-deps: no package tmux on this system' "$tmp/out" || fail "unknown tmux: it said $(cat "$tmp/out")"
  [ -e "$tmp/installed-names" ] && fail "unknown tmux: apt-get install still ran"
fi
if run_deps UNKNOWN=libclang-rt-dev -- fuzz; then
  grep -qx libclang-rt-dev "$tmp/installed-names" && fail "an optional package the lists lack was installed"
  grep -qx clang "$tmp/installed-names" || fail "fuzz without its optional package: clang not installed"
else
  fail "an optional package the lists lack stopped it: $(cat "$tmp/out")"
fi

# 5. An unknown group is refused.
run_deps -- nonsense; rc=$?
[ $rc -eq 2 ] || fail "unknown group: status $rc, expected 2"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "install-deps: every group resolves on a machine with nothing installed"
