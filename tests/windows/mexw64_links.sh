#!/bin/sh
# mexw64_links.sh OBJDUMP MODULE.mexw64: the module imports from MATLAB's
# libmx.dll and libmex.dll, Windows' KERNEL32.dll and msvcrt.dll and
# nothing else (its C++ runtime is inside it), and exports exactly
# mexFunction and mexfilerequiredapiversion.
set -eu
objdump=$1 module=$2
dlls=$("$objdump" -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
exports=$("$objdump" -p "$module" |
          sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' |
          sort | tr '\n' ' ')
status=0
if [ "$dlls" != "KERNEL32.dll libmex.dll libmx.dll msvcrt.dll " ]; then
  echo "$module imports from: $dlls"
  status=1
fi
if [ "$exports" != "mexFunction mexfilerequiredapiversion " ]; then
  echo "$module exports: $exports"
  status=1
fi
exit $status
