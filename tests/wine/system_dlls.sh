#!/usr/bin/env bash
# The Windows programs import only DLLs that Windows itself ships: everything else (the C++
# runtime, libgcc, winpthread) is linked in statically, so a copy of an .exe runs anywhere.
# Usage: system_dlls.sh OBJDUMP PROGRAM.exe...
set -uo pipefail
objdump=$1; shift
# The DLLs of a Windows installation that programs of this kind may use.
system='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|shlwapi|ole32|oleaut32|advapi32|msvcrt|imm32|uxtheme|dwmapi|winmm|version|msimg32|usp10|shcore|ntdll|api-ms-win-.*)\.dll$'
failures=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
  if [ -z "$dlls" ]; then echo "FAIL: $program: no import list"; failures=$((failures + 1)); continue; fi
  others=$(grep -vE "$system" <<<"$dlls")
  if [ -n "$others" ]; then
    echo "FAIL: $(basename "$program") imports $(echo $others)"; failures=$((failures + 1))
  else
    echo "ok: $(basename "$program") imports $(echo $dlls)"
  fi
done
exit $((failures != 0))
