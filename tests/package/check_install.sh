#!/usr/bin/env bash
# cmake --install into a scratch prefix: the tree file by file, then the programs run from it.
#   check_install.sh BUILD_FOLDER DESKTOP_ID
set -euo pipefail
build=$1 id=$2
work=$(mktemp -d)
. "$(dirname "$0")/installed_tree.sh"
trap cleanup EXIT
cmake --install "$build" --prefix "$work/prefix" > /dev/null
check_file_list "$work/prefix"
check_programs_run "$work/prefix"
echo "install tree: ok"
