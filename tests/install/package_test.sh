#!/usr/bin/env bash
# Builds the Debian package from a copy of the tree, checks it with lintian (an error fails),
# installs it, runs the installed program, purges it and checks that nothing is left behind.
# Installs and removes packages: run it as root on a Debian machine (CI does), not from ctest.
#   package_test.sh [work folder]    (default build/package; the .deb lands there)
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(realpath -m "${1:-build/package}")
export DEBIAN_FRONTEND=noninteractive
step() { echo "-- $* (${SECONDS}s)"; }

step "tools and build dependencies"
apt-get install -y -qq --no-install-recommends dpkg-dev debhelper fakeroot lintian >/dev/null
rm -rf "$work"
mkdir -p "$work/src"
# The tracked files as they are now, committed or not.
git ls-files -z | tar --null --ignore-failed-read -T - -c | tar -x -C "$work/src"
apt-get build-dep -y -qq "$work/src" >/dev/null

step "dpkg-buildpackage"
if ! (cd "$work/src" && dpkg-buildpackage -b -us -uc -j"$(nproc)") >"$work/build.log" 2>&1; then
  tail -n 80 "$work/build.log"
  exit 1
fi
arch=$(dpkg --print-architecture)
version=$(cd "$work/src" && dpkg-parsechangelog -S Version)
deb=$work/qrxlogo_${version}_$arch.deb

step "lintian"
lintian --fail-on error --show-overrides "$work/qrxlogo_${version}_$arch.changes"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# What the package holds, and that root owns all of it and nobody else may write to it.
expected="./usr/bin/qrxlogo -> ../libexec/xscreensaver/qrxlogo
./usr/libexec/xscreensaver/qrxlogo
./usr/share/applications/screensavers/qrxlogo.desktop
./usr/share/doc/qrxlogo/changelog.Debian.gz
./usr/share/doc/qrxlogo/copyright
./usr/share/lintian/overrides/qrxlogo
./usr/share/man/lv/man6/qrxlogo.6.gz
./usr/share/man/man6/qrxlogo.6.gz
./usr/share/qrxlogo/qrxlogo.3ds
./usr/share/xscreensaver/config/qrxlogo.xml"
contents=$(dpkg-deb -c "$deb")
echo "$contents"
actual=$(awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' <<<"$contents" | sort)
[ "$actual" = "$expected" ] || fail "the package holds other files:
$actual"
awk '$2 != "root/root" || ($1 !~ /^l/ && (substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w"))' \
  <<<"$contents" | grep . &&
  fail "entries not root's, or writable by others"

step "install"
apt-get install -y -qq "$deb" >/dev/null
listed=$(dpkg -L qrxlogo)

[ "$(command -v qrxlogo)" = /usr/bin/qrxlogo ] || fail "qrxlogo on the PATH: $(command -v qrxlogo)"
# The English page is the one man shows and whatis lists (man-db indexes it as the package
# installs, where its automatic updates are on); a Latvian locale gets the Latvian page.
if [ -e /var/lib/man-db/auto-update ]; then
  whatis qrxlogo 2>&1 | grep -q '^qrxlogo (6) *- 3D clock logo' ||
    fail "whatis does not list the page: $(whatis qrxlogo 2>&1)"
fi
[ "$(man -w qrxlogo)" = /usr/share/man/man6/qrxlogo.6.gz ] || fail "man finds $(man -w qrxlogo)"
[ "$(man -L lv -w qrxlogo)" = /usr/share/man/lv/man6/qrxlogo.6.gz ] ||
  fail "man -L lv finds $(man -L lv -w qrxlogo)"
out=$(env -u DISPLAY qrxlogo --version 2>&1) || fail "qrxlogo --version: $out"
[ "$out" = "QRX Logo ${version%-*}" ] || fail "qrxlogo --version said: $out"

# A frame drawn offscreen, with the model from the data folder.
tmp=$(mktemp -d /tmp/qrx-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
out=$(cd "$tmp" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp" \
  XDG_CONFIG_HOME="$tmp/config" QT_LOGGING_RULES="qrxlogo.Saver=true" \
  qrxlogo --snapshot "$tmp/frame.png" --size 320x240 --time 10:09:36 --elapsed 11000 2>&1) ||
  fail "qrxlogo --snapshot: $out"
grep -q "Model file in the data folder: /usr/libexec/xscreensaver/../../share/qrxlogo/qrxlogo.3ds" \
  <<<"$out" || fail "no trace of the installed model: $out"
[ -s "$tmp/frame.png" ] && [ "$(head -c 8 "$tmp/frame.png" | od -An -tx1 | tr -d ' ')" = \
  89504e470d0a1a0a ] || fail "no PNG frame in $tmp/frame.png"
ls -l "$tmp/frame.png"

step "purge"
apt-get purge -y -qq qrxlogo >/dev/null
status=$(dpkg-query -W -f='${db:Status-Abbrev}' qrxlogo 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = "un " ] || fail "qrxlogo is still known to dpkg: $status"
# Every path the package had is gone, but folders that other packages share.
while read -r path; do
  [ "$path" != /. ] || continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
  fail "left behind: $path"
done <<<"$listed"

[ $failures -eq 0 ] || exit 1
step "package built, checked, installed, run and removed"
