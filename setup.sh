#!/usr/bin/env bash
# Installs what QRX Logo needs (Debian packages), builds it, and then runs the saver or the tests.
#   bash setup.sh run    install, build, run the saver (full screen; without a display it renders
#                        frames to image files and says where)
#   bash setup.sh test   install, build, run every test (end-to-end ones under their own Xvfb)
#   bash setup.sh build  install and build only
# A second argument names another CMake preset (CMakePresets.json) than release: CI passes
# ci-release, where warnings are errors.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev libegl-dev libopengl-dev libglu1-mesa-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev libxcb-glx0-dev libxtst-dev
  weston xwayland qt6-wayland
  libfreetype-dev fonts-dejavu-core
  libgtest-dev lib3ds-dev
  xvfb xauth x11-xserver-utils xscreensaver xsecurelock openbox
  mate-screensaver dconf-gsettings-backend libglib2.0-bin dbus-daemon
  # On most desktops; it starts a session bus for any D-Bus client that finds none.
  dbus-x11
  clang libclang-rt-14-dev
)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

preset="${2:-release}"

build() {
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(nproc)"
}

have_display() {
  [ -n "${DISPLAY:-}" ] && xset q >/dev/null 2>&1
}

case "${1:-}" in
  run)
    install_packages
    build
    if have_display; then
      exec "build/$preset/bin/qrxlogo" /s
    else
      out="${QRXLOGO_SNAPSHOT_DIR:-$PWD/build/snapshots}"
      exec "build/$preset/bin/qrxlogo" --snapshot "$out"
    fi
    ;;
  test)
    install_packages
    build
    ctest --preset "$preset" -j 2
    ;;
  build)
    install_packages
    build
    ;;
  *)
    echo "usage: bash setup.sh run|test|build [PRESET]" >&2
    exit 2
    ;;
esac
