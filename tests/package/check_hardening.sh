#!/usr/bin/env bash
# Debian's hardening in every program and library of the program folder, read from the ELF
# files as hardening-check reads them: read-only relocations bound at start (RELRO, BIND_NOW),
# the stack protector, and the checked variants of the C library functions wherever a file
# calls one that has a checked variant. The compiler calls a checked variant only where it
# cannot prove a call safe; a file all of whose calls it proved safe is named, with the
# reason, in the package's lintian overrides.
#   check_hardening.sh PROGRAM_FOLDER LINTIAN_OVERRIDES
set -euo pipefail
overrides=$2
cd "$1"
fortifiable='^(memcpy|memmove|memset|strcpy|stpcpy|strncpy|strcat|strncat|sprintf|snprintf|vsprintf|vsnprintf|printf|fprintf|vprintf|vfprintf|read|pread|recv|recvfrom|readlink|getcwd|realpath|fgets|poll|ppoll)$'
failed=0
for file in keyvane keyvane-ctl KeyWarden keyvane-vkbd libUsbGate.so; do
    problems=()
    readelf -lW "$file" | grep -q GNU_RELRO || problems+=("no RELRO")
    readelf -dW "$file" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || problems+=("no BIND_NOW")
    # Undefined dynamic symbols: what the file calls in the C library.
    called=$(readelf --dyn-syms -W "$file" | awk '$7 == "UND" {sub(/@.*/, "", $8); print $8}')
    grep -qx '__stack_chk_fail' <<<"$called" || problems+=("no stack protector")
    if ! grep -Eq '^__[a-z]+_chk$' <<<"$called" && plain=$(grep -E "$fortifiable" <<<"$called") &&
        ! grep -q "^hardening-no-fortify-functions \[usr/lib/keyvane/$file\]" "$overrides"; then
        problems+=("unchecked $(echo $plain)")
    fi
    if [ ${#problems[@]} -gt 0 ]; then
        echo "FAIL: $file: ${problems[*]}" >&2
        failed=1
    fi
done
[ $failed -eq 0 ] && echo "hardening: ok"
exit $failed
