#!/usr/bin/env bash
# The install rules and the Debian package, without touching the machine: installs the
# build into a temporary DESTDIR and checks the tree, validates the desktop entries,
# renders the manual pages with every groff warning on, reads the Debian changelog, and
# builds the .deb into a temporary folder, reads its control fields and contents and has
# lintian check it (no error, no warning, no hardening tag). The installed programs run from
# the tree where it was put, and say so when a module of theirs is missing.
# Usage: install_tree.sh BUILD_DIR VERSION [release|sanitized]
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
kind=${3:-release}

for tool in desktop-file-validate:desktop-file-utils groff:groff-base \
            dpkg-shlibdeps:dpkg-dev dpkg-parsechangelog:dpkg-dev dpkg-deb:dpkg cpack:cmake lintian:lintian; do
  command -v "${tool%%:*}" >/dev/null ||
    { echo "FAIL: ${tool%%:*} is missing (Debian package ${tool#*:})"; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 1. The install tree under a prefix of our own choosing.
DESTDIR="$tmp/stage" cmake --install "$build" --prefix /opt/calc >"$tmp/install.log"
root="$tmp/stage/opt/calc"
expected="bin/calcpad
bin/plotpad
lib/calcpad/canvas/drawing.so
lib/calcpad/canvas/window.so
share/applications/calcpad.desktop
share/applications/plotpad.desktop
share/doc/calcpad/changelog.gz
share/doc/calcpad/copyright
share/man/man1/calcpad.1.gz
share/man/man1/plotpad.1.gz"
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
[ -z "$(find "$tmp/stage" -mindepth 1 -maxdepth 1 ! -name opt)" ] || fail "files outside the prefix"
for p in calcpad plotpad; do
  [ -x "$root/bin/$p" ] || fail "bin/$p is not executable"
  cmp -s "$root/bin/$p" "$build/bin/$p" || fail "bin/$p differs from the built program"
done
for m in drawing window; do
  [ "$(stat -c %a "$root/lib/calcpad/canvas/$m.so")" = 644 ] || fail "lib/calcpad/canvas/$m.so is not mode 644"
done

# The programs work from the tree, wherever it was put: they find the canvas's modules
# beside them (a picture without a window needs the drawing module).
out=$(printf '1\n-3\n2\n' | env -u DISPLAY "$root/bin/calcpad" --tool quadratic 2>&1) ||
  fail "calcpad --tool quadratic failed in the install tree: $out"
(cd "$tmp" && printf 'sin(\n0 6.28\n' | env -u DISPLAY "$root/bin/plotpad" --output sine.png >/dev/null 2>&1) ||
  fail "plotpad --output failed in the install tree"
[ "$(head -c 8 "$tmp/sine.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "plotpad --output wrote no PNG in the install tree"

# Without a module, or with one of another build in its place, a program that needs it says
# so in one line on standard error, before any question, and ends with status 1. Each case:
# the module replaced (by nothing, or by the other one), the command, and the line's start.
modules="$root/lib/calcpad/canvas"
while IFS='|' read -r module other command line; do
  mv "$modules/$module" "$tmp/$module"
  [ -z "$other" ] || cp "$modules/$other" "$modules/$module"
  status=0
  # shellcheck disable=SC2086
  (cd "$tmp" && env -u DISPLAY "$root/bin/"$command </dev/null >"$tmp/out" 2>"$tmp/err") || status=$?
  rm -f "$modules/$module"
  mv "$tmp/$module" "$modules/$module"
  [ "$status" = 1 ] || fail "$command without its $module: status $status"
  [ ! -s "$tmp/out" ] || fail "$command without its $module: standard output: $(cat "$tmp/out")"
  [ "$(wc -l <"$tmp/err")" = 1 ] && grep -qF -- "$line" "$tmp/err" ||
    fail "$command without its $module: standard error: $(cat "$tmp/err")"$'\n'"expected: $line..."
done <<CASES
drawing.so||plotpad --output x.png|plotpad: cannot draw: the drawing module cannot be loaded: $modules/drawing.so: cannot open shared object file
window.so||calcpad|calcpad: cannot open a window: the window module cannot be loaded: $modules/window.so: cannot open shared object file
drawing.so|window.so|plotpad --output x.svg|plotpad: cannot draw: the drawing module cannot be loaded: $modules/drawing.so is not this build's module
CASES
[ -z "$(find "$tmp" -maxdepth 1 -name 'x.*')" ] || fail "a program without its module wrote a picture"

# 2. Desktop entries: valid, run in a terminal, start the program they name.
for p in calcpad plotpad; do
  entry="$root/share/applications/$p.desktop"
  out=$(desktop-file-validate "$entry" 2>&1) || fail "$p.desktop does not validate: $out"
  [ -z "$out" ] || fail "$p.desktop: validator says: $out"
  grep -qx "TryExec=$p" "$entry" || fail "$p.desktop does not look for $p"
  grep -qx 'Terminal=true' "$entry" || fail "$p.desktop does not run in a terminal"
  # The command line, run as a launcher would (its quoting is the shell's here), with a
  # stand-in program: it starts the program and keeps the terminal until Enter.
  mkdir -p "$tmp/stub"
  printf '#!/bin/sh\necho "%s ran"\n' "$p" >"$tmp/stub/$p" && chmod +x "$tmp/stub/$p"
  exec_line=$(sed -n 's/^Exec=//p' "$entry")
  out=$(echo | PATH="$tmp/stub:$PATH" eval "$exec_line" 2>&1) || fail "$p.desktop: Exec failed: $out"
  grep -qx "$p ran" <<<"$out" || fail "$p.desktop: Exec does not start $p: $out"
  grep -q 'Press Enter' <<<"$out" || fail "$p.desktop: Exec does not wait for Enter: $out"
done

# 3. Manual pages: no groff warning, the project's version, every option named.
declare -A options=([calcpad]="--tool --check --no-check --picture --help --version"
                   [plotpad]="--output --style --also --derivative --help --version")
for p in calcpad plotpad; do
  page="$root/share/man/man1/$p.1.gz"
  warnings=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "$p.1: groff failed"
  [ -z "$warnings" ] || fail "$p.1: groff warns:"$'\n'"$warnings"
  text=$(zcat "$page" | groff -man -Tutf8 -P-cbou 2>/dev/null)
  grep -q "$p $version" <<<"$text" || fail "$p.1 does not show version $version"
  for o in ${options[$p]}; do
    grep -qE -- "^ *(-[a-z], )?${o}\b" <<<"$text" || fail "$p.1 does not describe $o"
  done
  zcat "$page" | grep -q '@[A-Z_]*@' && fail "$p.1 has an unfilled @VARIABLE@"
done

# The changelog's latest entry is this version (a new version needs its entry).
zcat "$root/share/doc/calcpad/changelog.gz" >"$tmp/changelog"
[ "$(dpkg-parsechangelog -l "$tmp/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's latest entry is not version $version"

# 4. The Debian package: built from the same rules, dependencies from the linked libraries.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/package" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack failed"; }
deb=$(find "$tmp/package" -maxdepth 1 -name '*.deb')
if [ -n "$deb" ]; then
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  for lib in libsdl2-2.0-0 libcairo2 libfontconfig1 libedit2 libstdc++6 libc6; do
    grep -q "\b$lib (>=" <<<"$depends" || fail "the package does not depend on $lib"
  done
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"
  for field in Maintainer Description Section; do
    [ -n "$(dpkg-deb -f "$deb" $field)" ] || fail "package has no $field"
  done
  contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
  [ "$contents" = "usr/${expected//$'\n'/$'\n'usr/}" ] || fail "package contents:"$'\n'"$contents"
  # Errors, warnings and (among the notes) the hardening tags; a sanitized build has no
  # fortified calls.
  lintian -I "$deb" >"$tmp/lintian.log" 2>&1 || fail "lintian failed: $(cat "$tmp/lintian.log")"
  tags=$(grep -E '^(E|W): |hardening' "$tmp/lintian.log" || true)
  [ "$kind" = sanitized ] && tags=$(grep -v 'hardening-no-fortify-functions' <<<"$tags" || true)
  [ -z "$tags" ] || fail "lintian:"$'\n'"$tags"
else
  fail "no .deb in $tmp/package"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "install tree, desktop entries, manual pages and package: all good"
