#!/usr/bin/env bash
# plotpad --output writes its file as a careful tool does, run as an ordinary user (nobody,
# through runuser, when the test runs as root; else the user running it): a file the user
# may not write is refused before the questions and left as it was, a symbolic link is
# written through, an existing file keeps its mode (and its owner), a new one gets 0666 less
# the umask, a write that fails (a file size limit) leaves no partial and no temporary file,
# and the longest name the file system takes is written. Run as root, a link that another
# user (nobody, through setpriv) planted in a shared folder (sticky, everyone may write) is
# not followed, as the kernel would not follow it. No display is needed.
# Usage: output_file.sh PLOTPAD
source "$(dirname "$0")/lib.sh"

# The program and the folders, where the user can reach them (the build may lie in a folder
# only its owner may enter).
W=$(mktemp -d)
chmod 755 "$W"
trap 'rm -rf "$W"; e2e_cleanup' EXIT
mkdir -p "$W/bin" "$W/d" "$W/locked" "$W/lib"
cp "$1" "$W/bin/plotpad"
cp -r "$(dirname "$1")/../lib/calcpad" "$W/lib/"  # the canvas's modules, where plotpad looks for them
if [ "$(id -u)" = 0 ]; then
  USER_NAME=nobody
  as_user() { runuser -u nobody -- "$@"; }
  chown nobody "$W/d"
else
  USER_NAME=$(id -un)
  as_user() { "$@"; }
fi
D=$W/d  # the user's folder
cd "$D" || e2e_die "no folder"
PROMPTS="ENTER THE EQUATION: Enter the range: "
printf 'sin(\n0 1\n' >"$W/answers"

# plot FILE [PRELUDE]: plotpad --output FILE as the user, after the shell commands PRELUDE
# (a umask, a limit); sets RC, OUT and ERR.
plot() {
  as_user bash -c "umask 022; ${2:-} exec \"\$@\"" - "$W/bin/plotpad" --output "$1" \
    <"$W/answers" >"$W/out" 2>"$W/err"
  RC=$?
  OUT=$(cat "$W/out")
  ERR=$(cat "$W/err")
}
mode() { stat -c %a "$1"; }
owner() { stat -c %U:%G "$1"; }
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ]; }
# drawn NAME FILE: the run ended well and FILE holds the picture.
drawn() {
  expect_eq "$1: status" "$RC" 0
  expect_eq "$1: the dialogue" "$OUT" "$PROMPTS"
  expect_eq "$1: standard error" "$ERR" ""
  check "$1: the picture is in $2" is_png "$2"
}
# refused NAME FILE REASON: one line, status 1, before the questions.
refused() {
  expect_eq "$1: status" "$RC" 1
  expect_eq "$1: no question asked" "$OUT" ""
  expect_eq "$1: one line" "$ERR" "plotpad: cannot write $2: $3"
}
# failed NAME FILE REASON: one line, status 1, after the dialogue.
failed() {
  expect_eq "$1: status" "$RC" 1
  expect_eq "$1: the dialogue" "$OUT" "$PROMPTS"
  expect_eq "$1: one line" "$ERR" "plotpad: cannot write $2: $3"
}
# user_file NAME MODE: a file of the user's holding "old".
user_file() {
  as_user bash -c 'echo old >"$1" && chmod "$2" "$1"' - "$D/$1" "$2"
}

# A new file: 0666 less the umask.
for case in 022:644 077:600 002:664; do
  plot "$D/new-${case%:*}.png" "umask ${case%:*};"
  drawn "new file, umask ${case%:*}" "$D/new-${case%:*}.png"
  expect_eq "new file, umask ${case%:*}: mode" "$(mode "$D/new-${case%:*}.png")" "${case#*:}"
  expect_eq "new file, umask ${case%:*}: owner" "$(stat -c %U "$D/new-${case%:*}.png")" "$USER_NAME"
done

# An existing file keeps its mode.
user_file private.png 600
plot "$D/private.png"
drawn "a 600 file" "$D/private.png"
expect_eq "a 600 file: mode" "$(mode "$D/private.png")" 600

# A read-only file is refused and left as it was.
user_file readonly.png 444
plot "$D/readonly.png"
refused "a 444 file" "$D/readonly.png" "Permission denied"
expect_eq "a 444 file: contents" "$(cat "$D/readonly.png")" old
expect_eq "a 444 file: mode" "$(mode "$D/readonly.png")" 444

# A symbolic link is written through: the link stays, its target gets the picture and
# keeps its mode. A dangling link makes its target.
user_file target.png 640
as_user ln -s target.png "$D/link.png"
plot "$D/link.png"
drawn "a link" "$D/target.png"
expect_eq "a link: still the link" "$(readlink "$D/link.png")" target.png
expect_eq "a link: the target's mode" "$(mode "$D/target.png")" 640
as_user ln -s made.png "$D/dangling.png"
plot "$D/dangling.png"
drawn "a dangling link" "$D/made.png"
expect_eq "a dangling link: still the link" "$(readlink "$D/dangling.png")" made.png
expect_eq "a dangling link: the new target's mode" "$(mode "$D/made.png")" 644

# A link to something that is not a file (a device) is written through too, and the
# device stays what it is.
as_user ln -s /dev/null "$D/null.png"
plot "$D/null.png"
expect_eq "a link to /dev/null: status" "$RC" 0
expect_eq "a link to /dev/null: standard error" "$ERR" ""
check "a link to /dev/null: the device stays" test -c /dev/null
expect_eq "a link to /dev/null: still the link" "$(readlink "$D/null.png")" /dev/null

# A write that fails half way (a file size limit of 1 KiB, with SIGXFSZ ignored so that the
# write reports it): nothing partial, nothing temporary, an existing file left whole.
limit="trap '' XFSZ; ulimit -f 1;"
plot "$D/big.png" "$limit"
failed "over the size limit, new file" "$D/big.png" "File too large"
check "over the size limit, new file: no file" test ! -e "$D/big.png"
user_file kept.png 600
plot "$D/kept.png" "$limit"
failed "over the size limit, existing file" "$D/kept.png" "File too large"
expect_eq "over the size limit, existing file: contents" "$(cat "$D/kept.png")" old
expect_eq "over the size limit, existing file: mode" "$(mode "$D/kept.png")" 600

# The same limit with SIGXFSZ as the shell leaves it (ending the program that passes the
# limit): plotpad is not ended by it, and its write fails as on a full disk.
for name in new.svg new.png new.pdf; do
  plot "$D/$name" "ulimit -f 4;"
  failed "$name over the size limit, the signal not ignored" "$D/$name" "File too large"
  check "$name over the size limit, the signal not ignored: no file" test ! -e "$D/$name"
done
user_file kept.svg 640
plot "$D/kept.svg" "ulimit -f 4;"
failed "existing file over the size limit, the signal not ignored" "$D/kept.svg" "File too large"
expect_eq "existing file over the size limit, the signal not ignored: contents" "$(cat "$D/kept.svg")" old
expect_eq "existing file over the size limit, the signal not ignored: mode" "$(mode "$D/kept.svg")" 640

# The longest name the file system takes (255 bytes), new and replaced.
long=$(printf 'n%.0s' $(seq 251)).png
plot "$D/$long"
drawn "a 255-byte name, new" "$D/$long"
plot "$D/$long"
drawn "a 255-byte name, replaced" "$D/$long"
plot "$D/n$long"
refused "a 256-byte name" "$D/n$long" "File name too long"

if [ "$(id -u)" = 0 ]; then
  # Links planted by another user in shared folders (sticky, everyone may write), pointing
  # at a file of root's and into a folder of root's: root does not follow them, and what
  # they point to stays as it was; a link of root's own there is followed, and so is one of
  # the folder's owner in the folder of that owner.
  mkdir -m 700 "$W/private"
  printf 'secret\n' >"$W/private/file"
  mkdir -m 1777 "$W/shared" "$W/theirs"
  chown nobody "$W/theirs"
  plant() { setpriv --reuid=nobody --regid=nogroup --clear-groups ln -s "$@"; }
  plant "$W/private/file" "$W/shared/plot.png"
  plant "$W/private/made.png" "$W/shared/dangling.png"
  plant "$W/private/file" "$W/theirs/plot.png"
  ln -s "$W/private/file" "$W/shared/roots.png"
  reason="in a sticky folder that everyone may write, only a link of the folder's owner or of your own is"
  for link in plot.png:file dangling.png:made.png; do
    name=${link%:*}
    "$W/bin/plotpad" --output "$W/shared/$name" <"$W/answers" >"$W/out" 2>"$W/err"
    RC=$? OUT=$(cat "$W/out") ERR=$(cat "$W/err")
    refused "root, another's link $name in a shared folder" "$W/shared/$name" \
      "the symbolic link $W/shared/$name is not followed: $reason"
    expect_eq "root, another's link $name in a shared folder: still the link" \
      "$(stat -c %U "$W/shared/$name"):$(readlink "$W/shared/$name")" "nobody:$W/private/${link#*:}"
  done
  expect_eq "root, another's links in a shared folder: the file they point to" "$(cat "$W/private/file")" secret
  expect_eq "root, another's links in a shared folder: nothing made" "$(ls "$W/private")" file
  "$W/bin/plotpad" --output "$W/theirs/plot.png" <"$W/answers" >"$W/out" 2>"$W/err"
  RC=$? OUT=$(cat "$W/out") ERR=$(cat "$W/err")
  drawn "root, the link of the shared folder's owner" "$W/private/file"
  printf 'secret\n' >"$W/private/file"
  "$W/bin/plotpad" --output "$W/shared/roots.png" <"$W/answers" >"$W/out" 2>"$W/err"
  RC=$? OUT=$(cat "$W/out") ERR=$(cat "$W/err")
  drawn "root, a link of root's own in a shared folder" "$W/private/file"

  # Files of another owner (root), in a folder the user may not write.
  printf 'old\n' >"$W/locked/shared.png"
  chmod 666 "$W/locked/shared.png"
  ln -s "$W/locked/shared.png" "$D/to-shared.png"
  ln -s "$W/locked/absent.png" "$D/to-absent.png"
  chown -h nobody "$D/to-shared.png" "$D/to-absent.png"
  inode=$(stat -c %i "$W/locked/shared.png")
  # The file cannot be replaced by a new one of the user's: it is written in place, and
  # keeps its owner, mode and identity.
  plot "$D/to-shared.png" "$limit"
  failed "another's file, over the size limit" "$D/to-shared.png" "File too large"
  expect_eq "another's file, over the size limit: contents" "$(cat "$W/locked/shared.png")" old
  plot "$D/to-shared.png"
  drawn "another's file through a link" "$W/locked/shared.png"
  expect_eq "another's file: owner" "$(owner "$W/locked/shared.png")" root:root
  expect_eq "another's file: mode" "$(mode "$W/locked/shared.png")" 666
  expect_eq "another's file: the same file" "$(stat -c %i "$W/locked/shared.png")" "$inode"
  # A new file in that folder cannot be made.
  plot "$D/to-absent.png"
  refused "a link into a folder the user may not write" "$D/to-absent.png" "Permission denied"
  check "a link into a folder the user may not write: no file" test ! -e "$W/locked/absent.png"
  # Root writing the user's file keeps the user as its owner.
  user_file users.png 640
  "$W/bin/plotpad" --output "$D/users.png" <"$W/answers" >/dev/null 2>&1
  check "root writing the user's file: the picture" is_png "$D/users.png"
  expect_eq "root writing the user's file: owner" "$(stat -c %U "$D/users.png")" nobody
  expect_eq "root writing the user's file: mode" "$(mode "$D/users.png")" 640
fi

expect_eq "no temporary file left" "$(find "$W" -name '*.tmp')" ""
e2e_finish
