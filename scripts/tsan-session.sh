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

session=tsan-session
# shellcheck source=x-session-steps.sh
source "$here/x-session-steps.sh"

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

# The shipped drive C is shared; the rest of the tree is the session's own.
mkdir -p "$work/root/D"
ln -s "$build/root/C" "$work/root/C"

hal_start_xvfb

# The session's own bound: a program that hangs still ends. SDL draws in
# software, so that no GL driver (whose threads the checker cannot see into)
# is loaded.
DISPLAY=$display HALCYRA_DISPLAY=sdl HALCYRA_SOUND=null HALCYRA_PROBE=sim \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  stdbuf -oL "$build/halcyra" --root "$work/root" --exit-after 600000 >"$work/out" 2>&1 &
app=$!

# The program takes keys once it has presented its first live frame, which
# comes after its last start-up step (its output is line-buffered to be read
# while it runs), and imaging is live once it says so.
wait_for 300 grep -q '^Halcyra: first live frame presented' "$work/out" || fail "the program did not start"
grep -q '^Imaging: .*live' "$work/out" || fail "imaging did not start"
DISPLAY=$display timeout 60 xdotool search --sync --name '^Zivudid$' windowfocus --sync >/dev/null || fail "no window"
# Freezes, saves the frame and answers whether the file says display code
# $1 (B codes are 0x1..., M/B 0x2..., PW+B 0x4...); then goes live again.
save_frozen() {
  local n ok=0
  n=$(saved)
  mode_key ctrl+f
  key F10
  wait_for 120 more_saved_than "$n" || fail "the frozen frame was not saved"
  wait_for 30 newest_saved_in "$1" || ok=1
  mode_key ctrl+f
  return "$ok"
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
# A mode key (and Freeze) is given time to take effect before the next key:
# keys that come while the picture is still changing are not all taken.
mode_key() { key "$1" && sleep 3; }
# Enters a mode with keys from B and saves a frame in it: $1 the code, $2 its
# name, then the keys. A loaded machine can leave a key of a mode change
# untaken; the whole way from B (F1) is then tried again, three times at most.
save_in() {
  local code=$1 name=$2 attempt
  shift 2
  for attempt in 1 2 3; do
    [ "$attempt" -eq 1 ] || mode_key F1
    for k in "$@"; do mode_key "$k"; done
    save_frozen "$code" && return 0
    echo "tsan-session: not in $name after try $attempt" >&2
  done
  fail "no frame could be saved in $name"
}
save_in 0x1 B
save_in 0x2 M/B F2 F2  # the M line, then M/B
save_in 0x4 PW+B F1 F5 F5 F6  # the PW cursor over B, then PW+B by Update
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
