#!/usr/bin/env bash
# Installs the Debian packages of the lists named: "run" (packages-run.txt,
# what building and running need) and "test" (packages.txt, what the tests
# add). Without a name, "run". Another install holding the package manager's
# lock is waited for (up to ten minutes), not failed on.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$#" -gt 0 ] || set -- run
pkgs=""
for list in "$@"; do
  case "$list" in
    run) file=scripts/packages-run.txt ;;
    test) file=scripts/packages.txt ;;
    *) echo "install-deps: no package list \"$list\" (run, test)" >&2; exit 2 ;;
  esac
  pkgs="$pkgs $(grep -vE '^\s*(#|$)' "$file" | tr '\n' ' ')"
done
missing=$(dpkg-query -W -f='${Package} ${Status}\n' $pkgs 2>/dev/null | awk '$4!="installed"{print $1}' || true)
# dpkg-query says nothing about packages it has never heard of.
for p in $pkgs; do dpkg-query -W "$p" >/dev/null 2>&1 || missing="$missing $p"; done
missing=$(echo $missing)
if [ -n "$missing" ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  wait_lock=(-o DPkg::Lock::Timeout=600)
  $SUDO apt-get "${wait_lock[@]}" update -qq
  $SUDO apt-get "${wait_lock[@]}" install -y -qq --no-install-recommends $missing
fi
# The MPPS tests' second peer runs on the dcmjs-dimse package under node: npm
# ci installs exactly the versions the lock file names, each checked against
# the digest it pins, and runs none of their install scripts. Without npm or
# the registry the case that needs the peer says so and is skipped.
for list in "$@"; do
  if [ "$list" = test ]; then
    if ! command -v npm >/dev/null ||
       ! npm ci --prefix tests/zivudid/component/dicom/mpps_js --ignore-scripts --no-audit --no-fund --loglevel=error; then
      echo "install-deps: the dcmjs-dimse MPPS peer's packages could not be installed" >&2
    fi
  fi
done
