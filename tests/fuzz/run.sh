#!/bin/sh
# Replays the seed corpus through the fuzz target, then fuzzes for SECONDS (default 60).
# Usage: tests/fuzz/run.sh [SECONDS] [BUILD_DIR]   (BUILD_DIR defaults to build/asan)
# New inputs go to a temporary folder, never into the repository; a crash leaves its input in
# the current folder (crash-*), to be turned into a fixture in tests/3d.
set -eu
seconds=${1:-60}
build=${2:-build/asan}
here=$(cd "$(dirname "$0")" && pwd)
target="$build/bin/fuzz_load3ds"
if [ ! -x "$target" ]; then
  echo "run.sh: $target not found (configure with the asan preset and build fuzz_load3ds)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$target" -runs=0 "$here/corpus"
"$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$work" "$here/corpus"
