#!/usr/bin/env bash
# The test harness's judgement of a test program run under Wine ($QZ_WINE_RUN, as every Wine
# test runs): a program that crashes, or ends with 0 before its last test, fails its test, and
# so does one whose child program crashes; a program that runs to its end passes.
# Usage: harness_test.sh <qz_harness_sample.exe>
set -uo pipefail
sample=$1
run=$QZ_WINE_RUN
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# The sample's tests to run (the last one always Sample.Passes), whether the run must pass,
# wine-run's reason for a failure (crash: Wine's crash message; no-note: no exit code written
# down; -: none), and the sample's tests that ran, in order. The samples' own output (Wine's
# crash report among it) is shown only when a case fails.
while read -r tests passes reason ran; do
  case_dir="$scratch/${tests%%:*}"
  mkdir -p "$case_dir"
  status=0
  # Drive Z: is the Linux root in every prefix.
  QZ_SAMPLE_RECORD="Z:${case_dir//\//\\}\\record" "$run" "$sample" --gtest_filter="$tests" \
    >"$case_dir/output" 2>"$case_dir/errors" </dev/null || status=$?
  problems=()
  if [ "$passes" = yes ] && [ "$status" != 0 ]; then problems+=("failed with status $status"); fi
  if [ "$passes" = no ] && [ "$status" = 0 ]; then problems+=("passed"); fi
  case "$reason" in
    crash) grep -q '^wine-run: a program crashed' "$case_dir/errors" || problems+=("no crash named") ;;
    no-note) grep -q '^wine-run: the program ended .*without writing down its exit code' "$case_dir/errors" ||
               problems+=("no missing exit code named") ;;
    -) ! grep -qE '^wine-run: (a program crashed|the program ended .*without)' "$case_dir/errors" ||
         problems+=("wine-run found fault with the run") ;;
  esac
  recorded=$(tr -d '\r' <"$case_dir/record" 2>/dev/null | paste -sd,)
  [ "$recorded" = "$ran" ] || problems+=("tests that ran: '$recorded', expected '$ran'")
  if (( ${#problems[@]} == 0 )); then
    echo "ok: $tests (status $status)"
  else
    echo "FAILED: $tests: $(IFS=';'; echo "${problems[*]}")"
    echo "--- its output:"; cat "$case_dir/output"
    echo "--- its standard error:"; cat "$case_dir/errors"
    failures=$((failures + 1))
  fi
done <<'CASES'
Sample.Passes yes - Passes
Sample.EndsTheProcessEarly:Sample.Passes no no-note EndsTheProcessEarly
Sample.ReadsThroughANullPointer:Sample.Passes no crash ReadsThroughANullPointer
Sample.OverflowsItsStack:Sample.Passes no crash OverflowsItsStack
Sample.StartsAChildThatCrashes:Sample.Passes no crash StartsAChildThatCrashes,ReadsThroughANullPointer,Passes
CASES
exit $((failures > 0))
