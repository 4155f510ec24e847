#!/usr/bin/env bash
# scripts/wine-run's reading of a killed program: the exit code the program wrote down before
# it was killed is passed on; a kill with no note, and a program that was not killed, keep
# their own status. `wine` is played by a script that writes the note and ends as told.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cat > "$fake/wine" <<'PLAY'
#!/usr/bin/env bash
note=${QZ_EXIT_CODE_FILE#Z:}
[ -n "$PLAY_NOTE" ] && echo "$PLAY_NOTE" > "${note//\\//}"
[ "$PLAY_END" = kill ] && kill -9 $$
exit "$PLAY_END"
PLAY
chmod +x "$fake/wine"

mkdir -p "$fake/prefix" && touch "$fake/prefix/.qz-ready"  # an existing prefix is used as it is
failures=0
# note written, how the process ended, status expected
while read -r note end expected; do
  [ "$note" = - ] && note=
  status=0
  PATH="$fake:$PATH" QZ_WINE_EXIT_CODE_NOTE=1 QZ_WINE_PREFIX="$fake/prefix" PLAY_NOTE=$note PLAY_END=$end \
    "$root/scripts/wine-run" program.exe 2>/dev/null || status=$?
  if [ "$status" = "$expected" ]; then echo "ok: note '$note', $end -> $status"
  else echo "FAILED: note '$note', $end -> $status, expected $expected"; failures=$((failures + 1)); fi
done <<'CASES'
0 kill 0
3 kill 3
512 kill 1
- kill 137
garbled kill 137
0 5 5
- 0 0
CASES
exit $((failures > 0))
