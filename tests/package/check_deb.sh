#!/usr/bin/env bash
# cpack -G DEB: the package's files and control data, nothing of the build tree inside, then
# the programs run from the package unpacked into a scratch root.
#   check_deb.sh BUILD_FOLDER DESKTOP_ID
set -euo pipefail
build=$1 id=$2
work=$(mktemp -d)
. "$(dirname "$0")/installed_tree.sh"
trap cleanup EXIT
(cd "$build" && cpack -G DEB -B "$work/pkg" > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(echo "$work"/pkg/*.deb)
[ -f "$deb" ] || fail "no package"

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | sort > "$work/listed"
expected_files | sort > "$work/expected"
diff -u "$work/expected" "$work/listed" || fail "the package's files differ from the list above"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libhidapi-hidraw0 libudev1 libc6; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done
dpkg-deb -e "$deb" "$work/control"
grep -q "udevadm control --reload-rules" "$work/control/postinst" || fail "postinst does not reload the udev rules"
# The scripts reload the rules through udevadm (a stand-in here, which notes its calls, so that
# the test leaves the system's udev alone), and succeed where there is no udevadm at all.
mkdir -p "$work/stub" "$work/none"
printf '#!/bin/sh\necho "$*" >> "%s"\n' "$work/udevadm.calls" > "$work/stub/udevadm"
chmod +x "$work/stub/udevadm"
for script in "postinst configure" "postrm remove"; do
    set -- $script
    PATH="$work/stub:/usr/bin:/bin" sh "$work/control/$1" "$2" || fail "$1 $2"
    PATH="$work/none" /bin/sh "$work/control/$1" "$2" || fail "$1 $2 without udevadm"
done
printf 'control --reload-rules\ntrigger --subsystem-match=hidraw --action=change\n%.0s' 1 2 | cmp -s - "$work/udevadm.calls" ||
    { cat "$work/udevadm.calls"; fail "the scripts' udevadm calls"; }

dpkg-deb -x "$deb" "$work/root"
if grep -rlF "$build" "$work/root"; then fail "files above name the build folder"; fi
check_file_list "$work/root/usr"
check_programs_run "$work/root/usr"
echo "package $(basename "$deb"): ok"
