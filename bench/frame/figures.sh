#!/bin/bash
# The frame's figures in one go, for bench/README.md: the peer benchmark at 1080p and 4K (ours
# paced to gltext's rate, ours at its own rate, flipscreen3d's opening, start and memory), then the
# frame in a window with the device's 16-bit depth buffer and with Qt's 24 + 8 bits in alternating
# pairs, and the start-up benchmark. Prints the load average before and after: figures taken while
# other work shares the cores are not fair and must be taken again.
#
# Usage: bench/frame/figures.sh [BUILD_DIR]   (build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
bin=$build/bin
load() { echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) ($(date -u '+%Y-%m-%d %H:%M UTC'))"; }

load
# Every program on the same two cores, the X server on a third.
for size in 1920x1080 3840x2160; do
  python3 bench/peers/peer_bench.py --rounds 3 --qrxlogo "$bin/qrxlogo" --size $size \
    --cpus 0,1 --server-cpu 2
  load
done

# A display of its own for the window pairs.
for n in $(seq 150 199); do [ -e /tmp/.X11-unix/X$n ] || break; done
Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
echo
echo "the frame in a window, 300 frames a phase (CPU ms per frame, all threads):"
for round in 1 2 3; do
  for target in --window --window=qt; do
    echo "round $round $target: $(DISPLAY=:$n "$bin/logo_frame_bench" $target 300 |
      awk '/frames:/ {printf "%s %s  ", $1, $5}')"
  done
done
load
echo
"$bin/startup_bench" 10
load
