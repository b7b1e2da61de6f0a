#!/bin/bash
# Draws two logo model files as the saver does at 3840x2160 (resting, both swing extremes, rings
# and a text piece turned) and prints each file's triangles per frame and the mean absolute
# difference of each pair of frames. Needs a release build and ImageMagick (/usr/bin/compare).
# Usage: bench/logo/compare_models.sh BEFORE.3ds AFTER.3ds [OUTDIR]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BEFORE.3ds AFTER.3ds [OUTDIR]" >&2; exit 2; }
bin="$(cd "$(dirname "$0")/../.." && pwd)/build/release/bin"
out="${3:-$(mktemp -d)}"
mkdir -p "$out"
poses=("rest:" "swing-left:--swing 22.5" "swing-right:--swing -22.5" "turning:--rings 50 --spin L_r2c5 60")

# Rings and hands are drawn from both sides; the leaves are not drawn.
per_frame() {
  "$bin/3dsdump" "$1" | awk '$1 == "object" {
    if ($2 ~ /^Ring/ || $2 == "Hour" || $2 == "Minute" || $2 == "Second") n += 2 * $4
    else if ($2 !~ /^Leaf/) n += $4
  } END { print n }'
}

for side in before after; do
  model="$1"
  [ "$side" = after ] && model="$2"
  echo "$side: $(per_frame "$model") triangles per frame"
  for pose in "${poses[@]}"; do
    # shellcheck disable=SC2086
    "$bin/logoview" "$model" "$out/$side-${pose%%:*}.png" --size 3840x2160 ${pose#*:}
  done
done
for pose in "${poses[@]}"; do
  name="${pose%%:*}"
  # compare exits with 1 when the pictures differ at all.
  mae=$( (/usr/bin/compare -metric MAE "$out/before-$name.png" "$out/after-$name.png" null: 2>&1 ||
          true) | sed 's/.*(\(.*\))/\1/')
  awk -v n="$name" -v m="$mae" 'BEGIN { printf "%-12s mean absolute difference %.2f / 255\n", n, m * 255 }'
done
echo "frames in $out"
