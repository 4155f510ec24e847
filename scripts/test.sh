#!/usr/bin/env bash
# Sets the machine up, builds, and runs every test under Wine in a 32-bit and a 64-bit
# Windows prefix, on a private X display. Extra arguments go to ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" >/dev/null
build=${QZ_BUILD_DIR:-$root/build}
cd "$build"
# Windows need a display: our own, so nothing appears on the user's screen.
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --no-label-summary -j"$(nproc)" "$@"
