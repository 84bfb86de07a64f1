#!/usr/bin/env bash
# Installs the Debian package with apt-get as a user would, checks that both programs
# work from PATH and that every library they load belongs to a package the .deb pulls
# in, then removes the package again. Needs root (or sudo); changes the machine for the
# length of the test, so make test does not run it: make package-test does.
# Usage: package_test.sh PACKAGE_DIR
set -euo pipefail
deb=$(find "$(cd "$1" && pwd)" -maxdepth 1 -name 'calcpad_*.deb' | sort | tail -n 1)
[ -n "$deb" ] || { echo "FAIL: no calcpad_*.deb in $1"; exit 1; }

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if dpkg-query -W -f='${Status}' calcpad 2>/dev/null | grep -q 'install ok installed'; then
  echo "FAIL: calcpad is already installed here; remove it first (apt-get remove calcpad)"
  exit 1
fi

tmp=$(mktemp -d)
cleanup() {
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq calcpad >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "Depends: $(dpkg-deb -f "$deb" Depends)"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$tmp/apt.log" 2>&1 ||
  { cat "$tmp/apt.log"; echo "FAIL: apt-get install $deb"; exit 1; }

for p in calcpad plotpad; do
  [ "$(command -v $p)" = "/usr/bin/$p" ] || fail "$p is not /usr/bin/$p on PATH"
  [ "$(dpkg -S "/usr/bin/$p" 2>/dev/null)" = "calcpad: /usr/bin/$p" ] || fail "/usr/bin/$p is not the package's"
  man -w "$p" >/dev/null 2>&1 || fail "man $p finds no page"
done

# Every shared library the programs and the canvas's modules load comes from a package in
# the .deb's dependency closure, so a machine without the build's -dev packages has them too.
closure=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
            --no-breaks --no-replaces --no-enhances calcpad | grep -v '^ ' | sed 's/:.*//' | sort -u)
for p in /usr/bin/calcpad /usr/bin/plotpad /usr/lib/calcpad/canvas/drawing.so /usr/lib/calcpad/canvas/window.so; do
  [ -e "$p" ] || fail "$p is not installed"
  while read -r lib; do
    owner=$(dpkg -S "$(readlink -f "$lib")" 2>/dev/null | head -n 1 | sed 's/[:,].*//') ||
      owner=""
    [ -n "$owner" ] || owner=$(dpkg -S "$lib" 2>/dev/null | head -n 1 | sed 's/[:,].*//') || true
    if [ -z "$owner" ]; then fail "$p loads $lib, which no package owns"
    elif ! grep -qx "$owner" <<<"$closure"; then fail "$p loads $lib from $owner, not a dependency"
    fi
  done < <(ldd "$p" | awk '$2 == "=>" && $3 ~ /^\// {print $3}')
done

# The programs run: version and help without a display, a picture without a window.
for p in calcpad plotpad; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$p" --version 2>&1) || true
  [ "$out" = "$p $(dpkg-deb -f "$deb" Version)" ] || fail "$p --version: $out"
  env -u DISPLAY -u WAYLAND_DISPLAY "$p" --help >/dev/null 2>&1 || fail "$p --help failed"
done
out=$(printf '1\n-3\n2\n' | env -u DISPLAY calcpad --tool quadratic 2>&1) || fail "calcpad --tool quadratic failed"
grep -q 'Root 1 = 2' <<<"$out" || fail "calcpad --tool quadratic printed: $out"
(cd "$tmp" && printf 'sin(\n0 6.28\n' | env -u DISPLAY plotpad --output sine.png >/dev/null 2>&1) ||
  fail "plotpad --output failed"
[ "$(head -c 8 "$tmp/sine.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "plotpad --output wrote no PNG"

"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq calcpad >"$tmp/apt.log" 2>&1 ||
  { cat "$tmp/apt.log"; fail "apt-get remove calcpad"; }
for p in calcpad plotpad; do
  [ ! -e "/usr/bin/$p" ] || fail "/usr/bin/$p is still there after apt-get remove"
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "package installed, both programs ran from PATH, package removed: all good"
