#!/usr/bin/env bash
# cpack -G DEB: the package's files and control data, its maintainer scripts, lintian, nothing of
# the build tree inside, then the programs run from the package unpacked into a scratch root.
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
# The build's version, which grows with every commit; xdg-utils opens the help pages.
[ "$(dpkg-deb -f "$deb" Version)" = "$(cat "$build/version.txt")" ] || fail "Version is not the build's"
[[ "$(dpkg-deb -f "$deb" Recommends)" == *xdg-utils* ]] || fail "Recommends lacks xdg-utils"
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "a Homepage, though Keyvane has none"
dpkg-deb -f "$deb" Maintainer | grep -Eq '^[^<>]+ <[^@<> ]+@[^@<> ]+\.[^@<> ]+>$' || fail "Maintainer"
dpkg-deb -e "$deb" "$work/control"
# The scripts reload the rules through udevadm only where udev runs (a stand-in here, which
# notes its calls and answers the ping as told, so that the test leaves the system's udev
# alone), and succeed where there is no udevadm at all.
mkdir -p "$work/stub" "$work/none"
printf '#!/bin/sh\necho "$*" >> "%s"\n[ "$*" != "control --ping" ] || [ -e "%s" ]\n' \
    "$work/udevadm.calls" "$work/udev-runs" > "$work/stub/udevadm"
chmod +x "$work/stub/udevadm"
for script in "postinst configure" "postrm remove"; do
    set -- $script
    rm -f "$work/udevadm.calls" "$work/udev-runs"
    PATH="$work/stub:/usr/bin:/bin" sh "$work/control/$1" "$2" || fail "$1 $2 without udev running"
    [ "$(cat "$work/udevadm.calls")" = "control --ping" ] || fail "$1 $2 called udevadm without udev running"
    rm -f "$work/udevadm.calls"
    touch "$work/udev-runs"
    PATH="$work/stub:/usr/bin:/bin" sh "$work/control/$1" "$2" || fail "$1 $2"
    printf 'control --ping\ncontrol --reload-rules\ntrigger --subsystem-match=hidraw --action=change\n' |
        cmp -s - "$work/udevadm.calls" || { cat "$work/udevadm.calls"; fail "$1 $2: the udevadm calls"; }
    PATH="$work/none" /bin/sh "$work/control/$1" "$2" || fail "$1 $2 without udevadm"
done

# Debian's own check: no error, warning, informational or pedantic tag that is not overridden
# with its reason (packaging/keyvane.lintian-overrides).
if command -v lintian >/dev/null; then
    lintian --pedantic --display-experimental --fail-on error,warning,info,pedantic,experimental "$deb" > "$work/lintian" 2>&1 ||
        { cat "$work/lintian"; fail "lintian"; }
fi

dpkg-deb -x "$deb" "$work/root"
if grep -rlF "$build" "$work/root"; then fail "files above name the build folder"; fi
check_file_list "$work/root/usr"
check_programs_run "$work/root/usr"
echo "package $(basename "$deb"): ok"
