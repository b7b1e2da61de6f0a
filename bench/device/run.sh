#!/bin/sh
# Starts a private Xvfb at 1920x1080, runs the device frame benchmark on it and prints the
# figures. Usage: bench/device/run.sh [path/to/device_frame_bench] [--frames=N] [--rounds=N]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bench=${1:-$here/../../build/release/bin/device_frame_bench}
[ $# -gt 0 ] && shift
[ -x "$bench" ] || { echo "benchmark not built: $bench" >&2; exit 1; }

display=""
for n in $(seq 90 130); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "no free X display number" >&2; exit 1; }

Xvfb ":$display" -screen 0 1920x1080x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT INT TERM
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

DISPLAY=":$display" "$bench" "$@"
