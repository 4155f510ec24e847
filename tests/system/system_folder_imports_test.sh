#!/usr/bin/env bash
# The programs import only DLLs that Windows always loads from the system folder (its known
# DLLs): any other DLL named in the import table is looked for beside the program first, where
# a downloaded installer lies with whatever else was downloaded, and is loaded before the
# program's first instruction runs, with administrator rights. Each program's import table is
# read with objdump; a program that imports the common controls library is refused by the same
# check, so that a reading that finds nothing cannot pass.
#   system_folder_imports_test.sh <objdump> <a program importing comctl32> <program>...
set -uo pipefail
objdump=$1 refused_example=$2
shift 2

# A table, not a pipeline into grep -q: grep ends at the first match, the writer before it can
# then die of a broken pipe, and with pipefail that failure would read as "not a known DLL".
declare -A known=()
for dll in kernel32 user32 gdi32 advapi32 shell32 ole32 oleaut32 setupapi msvcrt comdlg32 shlwapi imm32 \
    ws2_32 rpcrt4 sechost combase shcore psapi wldap32 normaliz nsi imagehlp difxapi gdiplus msctf clbcatq coml2; do
    known[$dll]=1
done

# Prints each imported DLL that is no known DLL; fails when there is one, or when the table
# could not be read or names no DLL at all.
check() {
    local names
    names=$("$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r') || return 2
    [ -n "$names" ] || { echo "$1: no imported DLL found"; return 2; }
    local status=0 name base
    while IFS= read -r name; do
        base=$(printf '%s' "$name" | tr '[:upper:]' '[:lower:]')
        base=${base%.dll}
        if [[ -z $base || -z ${known[$base]+set} ]]; then
            echo "$(basename "$1") imports $name, which is no DLL that Windows always loads from the system folder"
            status=1
        fi
    done <<< "$names"
    return $status
}

failures=0
for program in "$@"; do
    if check "$program"; then
        echo "$(basename "$program"): $("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
    else
        failures=$((failures + 1))
    fi
done
# The check refuses a static import of the common controls library.
out=$(check "$refused_example")
if [ $? -ne 1 ] || ! grep -qi "imports comctl32.dll" <<< "$out"; then
    echo "the check did not refuse $(basename "$refused_example"), which imports comctl32.dll: $out"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "every program imports only known DLLs"
exit $failures
