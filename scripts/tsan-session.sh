#!/usr/bin/env bash
# One session of the whole program in an SDL window on a private X server,
# driven by real key presses: it freezes and saves the frame in B, in M/B and
# in PW+B (each file must say the mode it was saved in), returns live to B
# and is closed with Alt+F4. Fails when the program does not end by itself, ends
# with an error, or reports a problem (a sanitizer's report ends it with an
# error). Usage: tsan-session.sh BUILD-FOLDER (with halcyra and its root).
set -uo pipefail
build=$(cd "${1:?usage: tsan-session.sh BUILD-FOLDER}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "tsan-session: $tool is not installed" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb=
app=
finish() {
  [ -n "$app" ] && kill -KILL "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "tsan-session: $*" >&2
  [ -f "$work/out" ] && tail -n 60 "$work/out" >&2
  exit 1
}

# Waits until the command succeeds, at most $1 seconds.
wait_for() {
  local limit=$1
  shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    running || return 1
    sleep 0.2
  done
}
running() { kill -0 "$app" 2>/dev/null; }
# Image and cine files, in their exam's folders below the patient data.
saved() { find "$work/root/D" -ipath '*/patientdata/*/*/*/*' -type f 2>/dev/null | wc -l; }
more_saved_than() { [ "$(saved)" -gt "$1" ]; }
key() { DISPLAY=$display xdotool key --clearmodifiers "$@"; }

# The shipped drive C is shared; the rest of the tree is the session's own.
mkdir -p "$work/root/D"
ln -s "$build/root/C" "$work/root/C"

Xvfb -displayfd 1 -screen 0 1400x800x24 -nolisten tcp >"$work/display" 2>/dev/null &
xvfb=$!
end=$((SECONDS + 30))
until [ -s "$work/display" ]; do
  [ "$SECONDS" -lt "$end" ] && kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
display=":$(head -n1 "$work/display")"

# The session's own bound: a program that hangs still ends. SDL draws in
# software, so that no GL driver (whose threads the checker cannot see into)
# is loaded.
DISPLAY=$display HALCYRA_DISPLAY=sdl HALCYRA_SOUND=null HALCYRA_PROBE=sim \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  "$build/halcyra" --root "$work/root" --exit-after 600000 >"$work/out" 2>&1 &
app=$!

# Live imaging has started once the program says so.
wait_for 300 grep -q '^Imaging: .*live' "$work/out" || fail "imaging did not start"
DISPLAY=$display timeout 60 xdotool search --sync --name '^Zivudid$' windowfocus --sync >/dev/null || fail "no window"
# Freezes, saves the frame and checks the display code the file was saved
# under (M/B codes are 0x2..., PW+B codes 0x4...), then goes live again.
save_frozen() {
  local n
  n=$(saved)
  key ctrl+f
  key F10
  wait_for 120 more_saved_than "$n" || fail "the frozen $2 frame was not saved"
  wait_for 30 newest_saved_in "$1" || fail "the $2 frame was not saved in $2"
  mode_key ctrl+f
}
# Whether the newest file (once it reads whole) says display code $1....
newest_saved_in() {
  local newest
  newest=$(find "$work/root/D" -ipath '*/patientdata/*/*/*/*' -type f -printf '%T@ %p\n' | sort -n | tail -n1 | cut -d' ' -f2-)
  "$python" "$here/../tests/zivudid/component/imaging/cine/own_file_reader.py" "$newest" 2>/dev/null |
    grep "^display-code $1" >/dev/null  # reads it all: no broken pipe
}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# A mode key is given time to take effect before the next key: keys that
# come while the mode is still changing are not all taken.
mode_key() { key "$1" && sleep 3; }
save_frozen 0x1 B
mode_key F2  # M/B
save_frozen 0x2 M/B
mode_key F1  # B
mode_key F5  # the PW cursor over B
mode_key F6  # PW+B
save_frozen 0x4 PW+B
mode_key F1  # B
key alt+F4

wait_for 300 bash -c '! kill -0 '"$app"' 2>/dev/null'
if running; then
  fail "the program did not end after Alt+F4"
fi
wait "$app"
status=$?
app=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q "Halcyra: ended" "$work/out" || fail "the program did not end normally"
! grep -q "ThreadSanitizer" "$work/out" || fail "a ThreadSanitizer report"
echo "tsan-session: $(saved) files saved, the program ended cleanly"
