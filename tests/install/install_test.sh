#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under a prefix of its own and checks what lands
# where: the program where XScreenSaver looks for hacks, the command on the PATH, the model, the
# settings UI, the desktop entry and the man page; then that the installed command runs and
# finds its model in the data folder.
#   install_test.sh <build folder>
set -uo pipefail
build=$1
tmp=$(mktemp -d /tmp/qrx-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=/opt/qrx
root=$tmp/dest$prefix
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! DESTDIR=$tmp/dest cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# Exactly these, nothing else (no tests, tools or libraries).
expected="bin/qrxlogo
libexec/xscreensaver/qrxlogo
share/applications/screensavers/qrxlogo.desktop
share/man/lv/man6/qrxlogo.6
share/man/man6/qrxlogo.6
share/qrxlogo/qrxlogo.3ds
share/xscreensaver/config/qrxlogo.xml"
actual=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
--- expected
$expected
--- installed
$actual"
[ -d "$tmp/dest" ] && [ -z "$(ls -A "$tmp/dest" | grep -v '^opt$')" ] || fail "files outside DESTDIR$prefix"

[ -x "$root/libexec/xscreensaver/qrxlogo" ] || fail "the program is not executable"
[ -L "$root/bin/qrxlogo" ] || fail "bin/qrxlogo is not a link"
[ "$(readlink "$root/bin/qrxlogo")" = "../libexec/xscreensaver/qrxlogo" ] ||
  fail "bin/qrxlogo points to $(readlink "$root/bin/qrxlogo")"
cmp -s "$root/share/qrxlogo/qrxlogo.3ds" "$build/bin/qrxlogo.3ds" || fail "the model differs"

# The command on the PATH runs with no display.
version=$(env -u DISPLAY PATH="$root/bin:/usr/bin:/bin" qrxlogo --version 2>&1) ||
  fail "qrxlogo --version failed: $version"
[[ $version == "QRX Logo "* ]] || fail "qrxlogo --version said: $version"

# It finds the model in the data folder (the trace says so) and draws with it.
frames=$tmp/frames
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$tmp" XDG_CONFIG_HOME="$tmp/config" \
  QT_LOGGING_RULES="qrxlogo.Saver=true" "$root/bin/qrxlogo" --snapshot "$frames" 2>&1)
status=$?
[ $status -eq 0 ] || fail "qrxlogo --snapshot exited with $status: $out"
grep -q "Model file in the data folder: $root/libexec/xscreensaver/../../share/qrxlogo/qrxlogo.3ds" \
  <<<"$out" || fail "no trace of the model in the data folder:
$out"
ls "$frames"/*.png >/dev/null 2>&1 || fail "no frames in $frames"

# The host's own tools accept the files, where they are installed.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate --no-hints "$root/share/applications/screensavers/qrxlogo.desktop" ||
    fail "desktop-file-validate"
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$root/share/xscreensaver/config/qrxlogo.xml" || fail "xmllint"
fi
if command -v man >/dev/null; then
  for page in man6 lv/man6; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/$page/qrxlogo.6" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page man page warnings: $warnings"
  done
fi
# whatis and apropos list the English page by its NAME line.
if command -v lexgrog >/dev/null; then
  lexgrog "$root/share/man/man6/qrxlogo.6" >/dev/null || fail "lexgrog finds no NAME line"
fi

[ $failures -eq 0 ] || exit 1
echo "install layout as expected"
