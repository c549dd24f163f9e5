#!/usr/bin/env bash
# The program's main job for `make run`: open the viewer on the bundled sample image (FILE=...
# picks another). Without a display it runs under Xvfb and saves a picture of the window to
# build/screenshot.png.
set -euo pipefail
build=${1:-build/release}
viewer="$build/src/app/vuemark"
input=${FILE:-resources/sample.png}
if [ -n "${DISPLAY:-}" ]; then
  exec "$viewer" "$input"
fi
shot=build/screenshot.png
VUEMARK_SCREENSHOT="$shot" /usr/bin/xvfb-run -a -s "-screen 0 1280x800x24" "$viewer" "$input"
echo "no display: ran under Xvfb, the window is in $shot"
