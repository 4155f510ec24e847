#!/usr/bin/env bash
# Sets the machine up, builds, and starts the installer qZ-Audio-driver.exe under Wine
# (32-bit Windows prefix, or QZ_WINE_ARCH=win64). With $DISPLAY set the window opens there and
# the script waits until it is closed; without one it runs on a private Xvfb display, saves a
# screenshot of the window and closes it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" >/dev/null
build=${QZ_BUILD_DIR:-$root/build}
export QZ_WINE_ARCH=${QZ_WINE_ARCH:-win32}
export QZ_WINE_PREFIX=${QZ_WINE_PREFIX:-$build/wine/run-$QZ_WINE_ARCH}
installer="$build/bin/qZ-Audio-driver.exe"

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting the installer on $DISPLAY; close its window to end."
  status=0
  "$root/scripts/wine-run" "$installer" || status=$?
  echo "qZ-Audio-driver ended with exit code $status"
  exit "$status"
fi

shot="$build/artefacts/qzTool-run-$QZ_WINE_ARCH.png"
mkdir -p "$build/artefacts"
display_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_log" 2>/dev/null &
xvfb=$!
cleanup() {
  [ -n "${program:-}" ] && kill "$program" 2>/dev/null || true
  WINEPREFIX="$QZ_WINE_PREFIX" wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -f "$display_log"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$display_log" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$display_log")"
"$root/scripts/wine-run" "$installer" &
program=$!
# Every wait below is bounded: the script ends, one way or another, within about two minutes.
window=
for _ in $(seq 120); do
  window=$(xdotool search --onlyvisible --name '^qzTool$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "The installer's window did not appear." >&2
  exit 1
fi
sleep 1  # let it paint
import -window "$window" "$shot"
echo "The installer's window qzTool is up on a private display; screenshot saved to $shot"
# Close it as a user would: a click on the close box at the right of its title band.
xdotool mousemove --window "$window" $((709 - 16)) 11 click 1
for _ in $(seq 60); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$program" 2>/dev/null; then
  echo "The installer did not end after its window was closed; stopping it." >&2
  exit 1
fi
status=0
wait "$program" || status=$?
program=
echo "qZ-Audio-driver ended with exit code $status"
