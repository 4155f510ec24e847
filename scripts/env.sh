# Shared settings of the set-up, build and Wine runs. Sourced, not run.
QZ_CACHE=${QZ_CACHE:-/var/cache/qz-audio}
QZ_HOME="$QZ_CACHE/home"
QZ_ZLIB_SRC="$QZ_CACHE/zlib"
QZ_WINE32_LOADER=/usr/lib/wine/wine
export QZ_CACHE QZ_HOME QZ_ZLIB_SRC QZ_WINE32_LOADER

# Wine: ANSI code page 936, quiet, no menu entries, nothing in the user's home.
qz_wine_env() {
  export LC_ALL=zh_CN.UTF-8
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
  export HOME="$QZ_HOME"
}
