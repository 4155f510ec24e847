#!/usr/bin/env bash
# scripts/wine-run's judgement of a test program's run: it passes only when the program wrote
# down 0 as its exit code and no program of the run crashed; the code the program wrote down
# before Wine killed it is passed on; a kill with no note keeps its status. Without a note asked
# for, Wine's status is passed on as it is. `wine` is played by a script that writes the note,
# prints to its standard error and ends as told.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
cat > "$fake/wine" <<'PLAY'
#!/usr/bin/env bash
note=${QZ_EXIT_CODE_FILE:-}
note=${note#Z:}
case "$PLAY_ERROR" in
  crash) echo "wine: Unhandled page fault on read access to 00000000 at address 00401234 (thread 0024), starting debugger..." >&2 ;;
  other) echo "err:module:import_dll Library unhandled.dll not found, starting without it" >&2 ;;
esac
if [ "$PLAY_END" = stdin ]; then
  # Says it runs, then waits for a line on its standard input and prints it.
  echo "running" >&2
  read -r line
  echo "read: $line"
  PLAY_END=0
fi
[ -n "$PLAY_NOTE" ] && [ -n "$note" ] && echo "$PLAY_NOTE" > "${note//\\//}"
[ "$PLAY_END" = kill ] && kill -9 $$
exit "$PLAY_END"
PLAY
chmod +x "$fake/wine"

mkdir -p "$fake/prefix" && touch "$fake/prefix/.qz-ready"  # an existing prefix is used as it is
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# wine-run with the played program; its standard error in $fake/said.
play() {  # play <note asked: 1 or empty> <note> <end> <error> [wine-run's redirections...]
  PATH="$fake:$PATH" QZ_WINE_EXIT_CODE_NOTE=$1 QZ_WINE_PREFIX="$fake/prefix" PLAY_NOTE=$2 PLAY_END=$3 PLAY_ERROR=$4 \
    "$root/scripts/wine-run" program.exe
}

# note asked, note written, how the process ended, what it printed to its standard error,
# status expected, and wine-run's own reason for a failure that the status cannot show (crash:
# the crash message; no-note: the missing note)
while read -r asked note end error expected reason; do
  [ "$asked" = - ] && asked=
  [ "$note" = - ] && note=
  status=0
  play "$asked" "$note" "$end" "$error" 2>"$fake/said" >/dev/null || status=$?
  case_name="note asked '$asked', note '$note', $end, error output $error"
  if [ "$status" != "$expected" ]; then fail "$case_name -> $status, expected $expected"; continue; fi
  case "$reason" in
    crash) grep -q '^wine-run: a program crashed' "$fake/said" || { fail "$case_name: no crash named"; continue; } ;;
    no-note) grep -q '^wine-run: the program ended .*without writing down its exit code' "$fake/said" ||
               { fail "$case_name: no missing note named"; continue; } ;;
  esac
  echo "ok: $case_name -> $status"
done <<'CASES'
1 0 0 - 0 -
1 3 0 - 3 -
1 0 kill - 0 -
1 3 kill - 3 -
1 512 kill - 1 -
1 - kill - 137 no-note
1 garbled kill - 137 no-note
1 0 5 - 5 -
1 - 0 - 1 no-note
1 garbled 0 - 1 no-note
1 - 3 - 3 no-note
1 0 0 crash 1 crash
1 0 kill crash 1 crash
1 3 0 crash 3 crash
1 - 0 crash 1 crash
1 0 0 other 0 -
- - 0 - 0 -
- - 4 - 4 -
CASES

# What the program prints to its standard error reaches wine-run's while the program still
# runs (a run killed at its time limit shows how far it got), and the program reads wine-run's
# standard input. The played program waits for a line that is written only once its first
# output has come through.
mkfifo "$fake/in" "$fake/err"
play 1 0 stdin - <"$fake/in" >"$fake/out" 2>"$fake/err" &
run=$!
exec 3>"$fake/in" 4<"$fake/err"
if read -r -t 60 -u 4 line && [ "$line" = running ]; then
  echo "ok: standard error passed on while the program runs"
else
  fail "standard error while the program runs: '${line:-}'"
fi
echo "the given line" >&3
exec 3>&-
cat <&4 >/dev/null
status=0
wait "$run" || status=$?
if [ "$status" = 0 ] && [ "$(cat "$fake/out")" = "read: the given line" ]; then
  echo "ok: standard input passed to the program"
else
  fail "standard input: status $status, printed '$(cat "$fake/out")'"
fi
exit $((failures > 0))
