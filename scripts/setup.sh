#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine (as root) to build the Windows programs and run them
# under Wine. Idempotent: when everything is already in place it only checks and returns.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/env.sh"

log() { printf 'setup: %s\n' "$*"; }

need_packages=(
  cmake make g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools libz-mingw-w64-dev
  googletest wine wine32 wine64 xvfb xdotool imagemagick x11-apps locales dpkg-dev zip unzip
  python3 fonts-wqy-microhei
)

missing_packages() {
  local p
  for p in "${need_packages[@]}"; do
    case "$p" in wine32) p=wine32:i386 ;; esac
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || echo "$p"
  done
}

apt_sources() {
  local changed=0
  if [ ! -f /etc/apt/sources.list.d/qz-deb-src.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
      > /etc/apt/sources.list.d/qz-deb-src.sources
    changed=1
  fi
  if [ ! -f /etc/apt/sources.list.d/qz-backports.sources ]; then
    cat > /etc/apt/sources.list.d/qz-backports.sources <<'SRC'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    changed=1
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    changed=1
  fi
  return $changed
}

if [ -n "$(missing_packages)" ] || ! apt_sources; then
  apt_sources || true
  log "installing packages"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2046
  apt-get install -y -qq --no-install-recommends $(missing_packages) >/dev/null
  # wine32 pulls the recommended fonts etc.; keep the full wine set
  apt-get install -y -qq wine wine32 wine64 >/dev/null
fi

# 32-bit Linux programs (the 32-bit Wine loader) may be refused by this kernel; then hand
# them to qemu through binfmt_misc.
wine32_runs() { "$QZ_WINE32_LOADER" --version >/dev/null 2>&1; }
if ! wine32_runs; then
  if ! command -v qemu-i386 >/dev/null; then
    log "installing qemu-user from backports for 32-bit programs"
    apt-get install -y -qq -t bookworm-backports --no-install-recommends qemu-user >/dev/null
  fi
  [ -e /proc/sys/fs/binfmt_misc/register ] || mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  if [ ! -e /proc/sys/fs/binfmt_misc/qz-i386 ]; then
    printf '%s' ':qz-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:FOC' \
      > /proc/sys/fs/binfmt_misc/register
  fi
  wine32_runs || { log "32-bit Wine still cannot run"; exit 1; }
fi

# Wine reads its ANSI code page from the locale; the glibc locale must exist too or every
# non-ASCII file name is mapped as ASCII.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  log "generating the zh_CN.UTF-8 locale"
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi

mkdir -p "$QZ_CACHE" "$QZ_HOME"

# minizip comes with Debian's zlib source package; it is built into the build tree.
if [ ! -f "$QZ_ZLIB_SRC/contrib/minizip/unzip.c" ]; then
  log "fetching the zlib source package (minizip)"
  rm -rf "$QZ_CACHE/zlib-src.tmp" && mkdir -p "$QZ_CACHE/zlib-src.tmp"
  (cd "$QZ_CACHE/zlib-src.tmp" && apt-get source -qq zlib/bookworm >/dev/null 2>&1)
  src=$(find "$QZ_CACHE/zlib-src.tmp" -maxdepth 1 -mindepth 1 -type d -name 'zlib-*' | head -n 1)
  [ -n "$src" ] || { log "zlib source not found"; exit 1; }
  rm -rf "$QZ_ZLIB_SRC" && mv "$src" "$QZ_ZLIB_SRC" && rm -rf "$QZ_CACHE/zlib-src.tmp"
fi

# Two pristine prefixes: a 32-bit and a 64-bit Windows. Tests copy them before use.
make_prefix() {
  local name=$1 arch=$2 dir="$QZ_CACHE/prefix-$1"
  [ -f "$dir/.qz-ready" ] && return 0
  log "creating the $name Wine prefix"
  rm -rf "$dir"
  (
    qz_wine_env
    export WINEPREFIX="$dir"
    [ -n "$arch" ] && export WINEARCH="$arch"
    wine wineboot -i >/dev/null 2>&1
    # Message boxes close at once without a window manager.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
  )
  touch "$dir/.qz-ready"
}
# Wine links the user's Desktop, Documents... to $HOME, which every prefix shares; each prefix
# gets folders of its own so that tests in different prefixes never see each other's files.
own_user_folders() {
  local link
  for link in "$QZ_CACHE"/prefix-*/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    rm "$link" && mkdir "$link"
  done
}
make_prefix win32 win32
make_prefix win64 ""
own_user_folders
log "ready"
