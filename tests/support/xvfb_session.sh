#!/usr/bin/env bash
# Runs a command on an X server of its own with a session bus of its own, as a desktop session
# would give it. The server picks a free display itself (-displayfd), so runs side by side
# never share or race for one; the accessibility bus starts on demand through the session bus.
set -euo pipefail

coproc XVFB { exec /usr/bin/Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null; }
trap 'kill "$XVFB_PID" 2>/dev/null || true' EXIT
# The server writes its display number once it accepts clients.
read -r -t 30 display <&"${XVFB[0]}" || { echo "xvfb_session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
/usr/bin/dbus-run-session -- "$@"
