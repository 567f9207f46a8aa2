# Sourced by the test scripts: starts a private Xvfb for the window tests and exports DISPLAY.
# The server picks a free display number itself (-displayfd), so parallel runs never share one.
# It is stopped when the sourcing shell exits.
start_private_xvfb() {
  local number_file
  number_file=$(mktemp)
  # -noreset: the server would otherwise start over whenever its last client leaves, and refuse the
  # connections of the next test while it does.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  VELTO_XVFB_PID=$!
  for _ in $(seq 1 100); do
    if [ -s "$number_file" ] && xdpyinfo -display ":$(head -n1 "$number_file")" >/dev/null 2>&1; then
      export DISPLAY=":$(head -n1 "$number_file")"
      rm -f "$number_file"
      trap 'kill "$VELTO_XVFB_PID" 2>/dev/null || true' EXIT
      return 0
    fi
    kill -0 "$VELTO_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  kill "$VELTO_XVFB_PID" 2>/dev/null || true
  echo "Could not start Xvfb" >&2
  return 1
}
