# Checks shared by the install-tree and package tests; sourced. The caller sets build, id and
# work (a scratch folder removed at exit).

# Every file and link an installation holds, relative to its prefix, sorted.
expected_files() {
    printf '%s\n' bin/keyvane bin/keyvane-ctl bin/keyvane-vkbd \
        lib/keyvane/keyvane lib/keyvane/keyvane-ctl lib/keyvane/KeyWarden lib/keyvane/keyvane-vkbd \
        lib/keyvane/libUsbGate.so share/keyvane/Lang0409.ini share/keyvane/Lang0415.ini \
        lib/udev/rules.d/70-pellmark-keyboard.rules \
        "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
        share/bash-completion/completions/keyvane-ctl share/lintian/overrides/keyvane \
        share/doc/keyvane/copyright share/doc/keyvane/changelog.gz share/doc/keyvane/html \
        share/man/man1/keyvane.1.gz share/man/man1/keyvane-ctl.1.gz share/man/man1/keyvane-vkbd.1.gz
    # The help pages and the pictures the build makes of the program, named so that a build
    # without them fails here too.
    for page in index.html index_0415.html help.css; do echo "share/keyvane/Help/$page"; done
    for lang in 0409 0415; do
        for picture in main composite macro profiles update about apps; do echo "share/keyvane/Help/${picture}_$lang.png"; done
    done
    (cd "$build/bin" && find Skins Icons -type f) | sed 's|^|share/keyvane/|'
    (cd "$build/share/icons" && find hicolor -type f) | sed 's|^|share/icons/|'
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# The files and links under prefix, as expected_files lists them.
check_file_list() {
    local prefix=$1
    expected_files | sort > "$work/expected"
    (cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) > "$work/actual"
    diff -u "$work/expected" "$work/actual" || fail "the installed files differ from the list above"
    [ -d "$prefix/lib/keyvane/Package" ] || fail "no Package folder"
    for link in keyvane keyvane-ctl keyvane-vkbd; do
        [ "$(readlink "$prefix/bin/$link")" = "../lib/keyvane/$link" ] || fail "bin/$link is not a link into lib/keyvane"
    done
    [ "$(readlink "$prefix/share/doc/keyvane/html")" = ../../keyvane/Help ] || fail "doc/keyvane/html is not a link to the help"
    # Data files are the build's own.
    (cd "$build/bin" && find Skins Icons Help -type f) | while read -r f; do
        cmp -s "$build/bin/$f" "$prefix/share/keyvane/$f" || fail "share/keyvane/$f differs from the build's"
    done
    # Manual pages: each program's, in the version of the build.
    for page in keyvane keyvane-ctl keyvane-vkbd; do
        zcat "$prefix/share/man/man1/$page.1.gz" | grep -q "^\.TH.*\"$page $(cat "$build/version.txt")\"" ||
            fail "manual page of $page"
    done
    grep -qx 'SUBSYSTEM=="hidraw", ATTRS{idVendor}=="0c45", ATTRS{idProduct}=="766c", TAG+="uaccess"' \
        "$prefix/lib/udev/rules.d/70-pellmark-keyboard.rules" || fail "udev rule"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
    fi
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo"
    fi
}

# Runs the installed programs from prefix against a virtual keyboard, as a user would.
check_programs_run() {
    local prefix=$1
    mkdir -p "$work/home" "$work/run" "$work/vkbd"
    chmod 700 "$work/run" "$work/vkbd"  # runtime and keyboard folders are this user's alone
    local -a env=(env -u KEYVANE_PROGRAM_DIR HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
        XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
        USBGATE_BACKENDS=virtual USBGATE_VIRTUAL_DIR="$work/vkbd" LANG=en_US.UTF-8 LC_ALL=
        QT_QPA_PLATFORM=offscreen KEYVANE_AUTOMATION_LOG="$work/automation.log")
    local ctl="$prefix/bin/keyvane-ctl"

    # No keyboard yet: the text comes from the installed language file through the installed
    # library.
    "${env[@]}" "$ctl" info > "$work/out" 2>&1 && fail "info without a keyboard succeeded"
    grep -q "No Pellmark keyboard is connected" "$work/out" || { cat "$work/out"; fail "keyvane-ctl info"; }
    "${env[@]}" "$ctl" doctor > "$work/out" 2>&1 || { cat "$work/out"; fail "keyvane-ctl doctor"; }
    grep -q "Library: $prefix/lib/keyvane/libUsbGate.so$" "$work/out" || { cat "$work/out"; fail "doctor names the library"; }

    # --version and --help answer at once: no display, instance or keyboard needed.
    local -a bare=(env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" KEYVANE_AUTOMATION_LOG="$work/automation.log")
    for program in keyvane keyvane-ctl keyvane-vkbd; do
        [ "$("${bare[@]}" "$prefix/bin/$program" --version)" = "$program $(cat "$build/version.txt")" ] ||
            fail "$program --version"
        "${bare[@]}" "$prefix/bin/$program" --help | head -2 | tr '\n' ' ' | grep -qi "^usage: *$program" ||
            fail "$program --help"
    done
    [ ! -e "$work/automation.log" ] || fail "keyvane started for --help or --version"

    "${env[@]}" "$prefix/bin/keyvane-vkbd" --dir "$work/vkbd" --state "$work/kb.json" 2>/dev/null &
    vkbd_pid=$!
    for _ in $(seq 100); do [ -S "$work/vkbd/vkbd0.sock" ] && break; sleep 0.05; done
    "${env[@]}" "$ctl" info > "$work/out" 2>&1 || { cat "$work/out"; fail "keyvane-ctl info with a keyboard"; }
    "${env[@]}" "$ctl" read "$work/kb.fwc" || fail "keyvane-ctl read"
    "${env[@]}" "$ctl" export "$work/kb.fwc" "$work/kb.json.doc" || fail "keyvane-ctl export"
    "${env[@]}" "$ctl" import "$work/kb.json.doc" "$work/again.fwc" || fail "keyvane-ctl import"
    cmp -s "$work/kb.fwc" "$work/again.fwc" || fail "export and import changed the file"

    # The tray program starts, sees the keyboard and ends when asked.
    "${env[@]}" "$prefix/bin/keyvane" &
    local app=$!
    for _ in $(seq 200); do grep -q "^initialised$" "$work/automation.log" 2>/dev/null && break; sleep 0.05; done
    grep -q "^initialised$" "$work/automation.log" || fail "keyvane did not start from $prefix"
    "${env[@]}" "$prefix/bin/keyvane" /Kill || fail "keyvane /Kill"
    wait "$app" || fail "keyvane ended with an error"
    kill "$vkbd_pid" && wait "$vkbd_pid" 2>/dev/null || true
    vkbd_pid=
}

cleanup() {
    [ -n "${vkbd_pid:-}" ] && kill "$vkbd_pid" 2>/dev/null
    rm -rf "$work"
}
