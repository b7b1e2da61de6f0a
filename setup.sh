#!/usr/bin/env bash
# Installs what QRX Logo needs (Debian packages), builds it, and then runs the saver or the tests.
#   bash setup.sh run    install what the program needs, build it, run the saver (full screen;
#                        without a display it renders frames to image files and says where)
#   bash setup.sh test   install everything, build everything, run every test (end-to-end ones
#                        under their own Xvfb)
#   bash setup.sh build  install everything and build everything only
# A second argument names another CMake preset (CMakePresets.json) than release: CI passes
# ci-release, where warnings are errors.
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the program need: the compiler and build tools, Qt, OpenGL, the X
# and Wayland client libraries (with wayland-scanner and the protocols' descriptions), and xset,
# which tells whether there is a display to run on.
RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev libegl-dev libopengl-dev
  libx11-dev libx11-xcb-dev libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev libxcb-glx0-dev
  libwayland-dev libwayland-bin wayland-protocols
  x11-xserver-utils
)
# What the tests, benchmarks and tools add: the model's generator (FreeType, GLU, the font), the
# test libraries, the X and Wayland servers the end-to-end tests start, the hosts they run the
# saver under, and clang for the sanitizer build.
TEST_PACKAGES=(
  libglu1-mesa-dev libxtst-dev
  weston xwayland qt6-wayland
  sway swaybg swayidle swaylock grim wtype
  libfreetype-dev fonts-dejavu-core
  libgtest-dev lib3ds-dev
  xvfb xauth xscreensaver xsecurelock openbox
  mate-screensaver dconf-gsettings-backend libglib2.0-bin dbus-daemon
  # useradd and userdel: run as root, the host tests make a user of their own for each host.
  passwd
  # On most desktops; it starts a session bus for any D-Bus client that finds none.
  dbus-x11
  clang libclang-rt-14-dev
)

install_packages() {
  local missing=()
  for p in "$@"; do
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

# The tests are configured only where their packages are there: run builds the program alone.
configure() {
  cmake --preset "$preset" -DQRX_BUILD_TESTS="$1" >/dev/null
}

build_all() {
  configure ON
  cmake --build --preset "$preset" -j "$(nproc)"
}

have_display() {
  [ -n "${DISPLAY:-}" ] && xset q >/dev/null 2>&1
}

case "${1:-}" in
  run)
    install_packages "${RUN_PACKAGES[@]}"
    # The program and the model it loads, copied beside it (qrxlogo_model).
    configure OFF
    cmake --build --preset "$preset" -j "$(nproc)" --target qrxlogo
    if have_display; then
      exec "build/$preset/bin/qrxlogo" /s
    else
      out="${QRXLOGO_SNAPSHOT_DIR:-$PWD/build/snapshots}"
      exec "build/$preset/bin/qrxlogo" --snapshot "$out"
    fi
    ;;
  test)
    install_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build_all
    ctest --preset "$preset" -j 2
    ;;
  build)
    install_packages "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build_all
    ;;
  *)
    echo "usage: bash setup.sh run|test|build [PRESET]" >&2
    exit 2
    ;;
esac
