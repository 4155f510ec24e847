#!/usr/bin/env bash
# The PCI fixture as scripts use it: cards added by name are in the prefix's enumeration
# tree with their identifiers, class and description, and go again when removed.
# Usage: pci_fixture_script_test.sh <qz_pci_fixture.exe>
set -uo pipefail
fixture=$1
run=$QZ_WINE_RUN
failures=0
check() {  # check <what> <command...>: the command must succeed
  local what=$1 status=0; shift
  "$@" || status=$?
  if [ "$status" = 0 ]; then echo "ok: $what"; else echo "FAILED: $what (exit code $status)"; failures=$((failures + 1)); fi
}
quietly() { "$@" >/dev/null 2>&1; }  # the command's own output is not part of the report
# Wine's reg.exe writes no exit-code note: its own status is the answer. A missing key is its
# exit code 1, not just any failure: a run that did not get as far as the registry is no answer.
reg_query() { QZ_WINE_EXIT_CODE_NOTE= "$run" reg query "$@"; }
key() { echo "HKLM\\System\\CurrentControlSet\\Enum\\PCI\\$1"; }
emu10k1=$(key 'VEN_1102&DEV_0002&SUBSYS_80611102&REV_0A\4&2b0b1c5&0&20F0')
other=$(key 'VEN_1102&DEV_7002&SUBSYS_00201102&REV_0A\4&2b0b1c5&0&21F0')

check "add two cards" "$run" "$fixture" add emu10k1 other-1102
ids=$(reg_query "$emu10k1" /v HardwareID 2>/dev/null | tr -d '\r')
check "hardware identifiers" grep -qF 'REG_MULTI_SZ    PCI\VEN_1102&DEV_0002&SUBSYS_80611102&REV_0A\0PCI\VEN_1102&DEV_0002&SUBSYS_80611102\0PCI\VEN_1102&DEV_0002&CC_040100\0PCI\VEN_1102&DEV_0002&CC_0401' <<<"$ids"
class=$(reg_query "$emu10k1" /v ClassGUID 2>/dev/null | tr -d '\r')
check "media class" grep -qF '{4d36e96c-e325-11ce-bfc1-08002be10318}' <<<"$class"
description=$("$run" "$fixture" description emu10k1 other-1102 | tr -d '\r')
check "descriptions" test "$description" = $'PCI Multimedia Audio Device\nPCI Input Device'
check "an unknown card fails" test "$("$run" "$fixture" add no-such-card >/dev/null 2>&1; echo $?)" = 1
check "remove one card" "$run" "$fixture" remove emu10k1
check "the card is gone" test "$(reg_query "$emu10k1" >/dev/null 2>&1; echo $?)" = 1
check "the other card stays" quietly reg_query "$other" /v DeviceDesc
check "remove all" "$run" "$fixture" remove-all
check "no card left" test "$(reg_query "$other" >/dev/null 2>&1; echo $?)" = 1
check "the machine's own adapter stays" quietly reg_query "$(key 'VEN_0000&DEV_0000&SUBSYS_00000000&REV_00\00000000')"
exit $((failures > 0))
