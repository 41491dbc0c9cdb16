#!/usr/bin/env bash
# Takes the manual's pictures (docs/screenshots/*.png) with the program
# itself: each picture is a fresh start on factory data (a copy of the
# build's drive C, an empty drive D) in an SDL window on a private X server,
# the screen reached by the keys a user presses (xdotool), and the frame
# saved by --snapshot on SIGUSR1. Usage:
#   scripts/docs-screenshots.sh BUILD-FOLDER [NAME...]
# (the build folder holds halcyra and its root; without names, every picture).
set -uo pipefail
build=$(cd "${1:?usage: docs-screenshots.sh BUILD-FOLDER [NAME...]}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../docs/screenshots"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "docs-screenshots: $tool is not installed" >&2; exit 1; }
done
mkdir -p "$out"

# Each picture: its name, then the keys that reach it from the start
# ("wait": three seconds more for the screen to fill, a spectrum to scroll in).
shots=(
  "main:"
  "mb:F2 F6"
  "color:F3"
  "pw:F2 F6 F5 wait"
  "measure:ctrl+f ctrl+c"
  "bodymark:ctrl+b"
  "patient:ctrl+i"
  "patientlist:ctrl+o"
  "report:ctrl+r"
  "setup:ctrl+g"
  "help:ctrl+h"
)

session=docs-screenshots
# shellcheck source=x-session-steps.sh
source "$here/x-session-steps.sh"
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

hal_start_xvfb

take() {
  local name=$1 keys=$2 k
  rm -rf "$work/root" "$work/shot.png"
  mkdir -p "$work/root/D"
  cp -a "$build/root/C" "$work/root/C"
  DISPLAY=$display HALCYRA_DISPLAY=sdl HALCYRA_SOUND=null HALCYRA_PROBE=sim HALCYRA_DICOM_PORT=0 \
    stdbuf -oL "$build/halcyra" --root "$work/root" --snapshot "$work/shot.png" >"$work/out" 2>&1 &
  app=$!
  # Keys are taken once the first live picture is on the screen.
  wait_for 120 grep -q '^Halcyra: first live frame presented' "$work/out" || fail "$name: imaging did not start"
  DISPLAY=$display timeout 60 xdotool search --sync --name '^Zivudid$' windowfocus --sync >/dev/null ||
    fail "$name: no window"
  sleep 2
  # Each key is given time to take effect before the next, and the last
  # one's screen time to settle.
  for k in $keys; do
    [ "$k" = wait ] || key "$k"
    sleep 3
  done
  kill -USR1 "$app"
  wait_for 30 test -s "$work/shot.png" || fail "$name: no snapshot"
  sleep 1
  cp "$work/shot.png" "$out/$name.png"
  kill -TERM "$app"
  wait "$app" 2>/dev/null
  app=
  echo "docs-screenshots: $name.png ($keys)"
}

for entry in "${shots[@]}"; do
  name=${entry%%:*}
  if [ "$#" -gt 0 ]; then
    want=0
    for n in "$@"; do [ "$n" = "$name" ] && want=1; done
    [ "$want" = 1 ] || continue
  fi
  take "$name" "${entry#*:}"
done
