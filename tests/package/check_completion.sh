#!/usr/bin/env bash
# The bash completion of keyvane-ctl, as bash calls it.
#   check_completion.sh COMPLETION_SCRIPT PROGRAM_FOLDER
# Not -e: compgen ends with 1 when nothing matches, as completion functions expect.
. "$1"
PATH=$(cd "$2" && pwd):$PATH
cd "$(mktemp -d)"
trap 'rm -rf "$PWD"' EXIT
touch backup.fwc
failed=0
expect() {
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _keyvane_ctl
    if [ "${COMPREPLY[*]}" != "$want" ]; then
        echo "FAIL: '$*' completes to '${COMPREPLY[*]}', not '$want'" >&2
        failed=1
    fi
}
expect "export" keyvane-ctl ex
expect "history help" keyvane-ctl h
expect "restore --help" keyvane-ctl history ""
expect "--profile" keyvane-ctl set backup.fwc --pro
expect "1 2 3" keyvane-ctl set backup.fwc --profile ""
expect "1 2 3" keyvane-ctl light --profile ""
expect "media: macro: mouse:left mouse:right mouse:middle mouse:wheelup mouse:wheeldown" keyvane-ctl set backup.fwc G3 = m
expect "G3=off" keyvane-ctl set backup.fwc G3=of
expect "backup.fwc" keyvane-ctl export back
expect "--json --help" keyvane-ctl show --
expect "add" keyvane-ctl apps a
expect "1 2 3 none" keyvane-ctl apps default ""
expect "--title" keyvane-ctl apps add --t
expect "1 2 3" keyvane-ctl apps add firefox ""
expect "1 2 3" keyvane-ctl apps add --title "*x*" firefox ""
expect "" keyvane-ctl apps add --title ""
exit $failed
