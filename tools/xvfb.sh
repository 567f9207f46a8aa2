# Sourced by the test scripts: starts a private Xvfb for the window tests and exports DISPLAY.
# The server is stopped when the sourcing shell exits.
start_private_xvfb() {
  local display
  for display in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    VELTO_XVFB_PID=$!
    for _ in $(seq 1 100); do
      if xdpyinfo -display ":$display" >/dev/null 2>&1; then
        export DISPLAY=":$display"
        trap 'kill "$VELTO_XVFB_PID" 2>/dev/null || true' EXIT
        return 0
      fi
      kill -0 "$VELTO_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$VELTO_XVFB_PID" 2>/dev/null || true
  done
  echo "Could not start Xvfb" >&2
  return 1
}
