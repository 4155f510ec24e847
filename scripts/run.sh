#!/usr/bin/env bash
# Sets the machine up, builds, and runs presetfx under Wine (32-bit Windows prefix), then
# prints the preset records it wrote.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" >/dev/null
build=${QZ_BUILD_DIR:-$root/build}
export QZ_WINE_ARCH=${QZ_WINE_ARCH:-win32}
export QZ_WINE_PREFIX=${QZ_WINE_PREFIX:-$build/wine/run-$QZ_WINE_ARCH}
"$root/scripts/wine-run" "$build/bin/presetfx.exe"
echo "presetfx ended with exit code $?; records written:"
"$root/scripts/wine-run" reg query \
  'HKCU\SOFTWARE\qZ\Plugins\1175058b-a0df-4960-bdfb-0d4d2b3fd750' | iconv -f GBK -t UTF-8
