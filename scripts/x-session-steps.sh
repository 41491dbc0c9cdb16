# The steps of a session of the whole program in an SDL window on a private
# X server, shared by tsan-session.sh and docs-screenshots.sh. Source it after
# setting session (the name failures are told under); it makes the
# session's folder ($work), ends the program ($app) and the X server when
# the script ends, and starts the server (hal_start_xvfb sets $display).
work=$(mktemp -d)
xvfb=
app=
finish() {
  [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
# Tells what failed, with the end of the program's output, and ends.
fail() {
  echo "$session: $*" >&2
  [ -f "$work/out" ] && tail -n 60 "$work/out" >&2
  exit 1
}
hal_start_xvfb() {
  Xvfb -displayfd 1 -screen 0 1400x800x24 -nolisten tcp >"$work/display" 2>/dev/null &
  xvfb=$!
  local end=$((SECONDS + 30))
  until [ -s "$work/display" ]; do
    [ "$SECONDS" -lt "$end" ] && kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
  display=":$(head -n1 "$work/display")"
}
key() { DISPLAY=$display xdotool key --clearmodifiers "$@"; }
