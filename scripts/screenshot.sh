#!/usr/bin/env bash
# Builds the window and saves docs/screenshot.png (or the path given): the sample book open,
# one entry selected and previewed, on a virtual screen with a window manager (Xvfb + openbox;
# without a window manager the window is never maximised).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
out=${1:-docs/screenshot.png}
row=${ROW:-3}
cmake -S . -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j "${JOBS:-$(nproc)}" --target emblaro_screenshot
mkdir -p "$(dirname "$out")"
xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  "$1" "$2" "$3" "$4"
  status=$?
  kill "$wm" 2>/dev/null || true
  exit "$status"
' screenshot "$build_dir/emblaro_screenshot" samples/addresses.csv "$out" "$row"
echo "screenshot: wrote $out"
