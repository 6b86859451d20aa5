# shellcheck shell=bash disable=SC2154  # check_release.sh, which sources this, sets them
# The one Linux file (scripts/release/bundle.sh, src/launcher) as players' machines run it. Sourced
# by check_release.sh, which sets root, linux_build, dist, players, version, work, sample_game,
# expected, sample_int and kFiles, and provides check, run_with, fresh_game and same_files.
#
# On this machine: what the file carries, its cache folder (first and later starts, two first
# starts at once, old folders removed and held ones kept), the failures a player must be told
# of (a cut file, no display, an unwritable or noexec cache: on standard error and in a box),
# the unpacked folder started as it is, and, under Xvfb with the host's Qt pointed at by
# LD_PRELOAD, QT_PLUGIN_PATH and QT_QPA_PLATFORMTHEME, no shared object of the host mapped.
# In Debian 11 and 13 roots (debootstrap --variant=minbase: no Qt, no X libraries, no fonts),
# cached in build/roots/: --install, --status, the uninstaller it left, and the window by key
# presses (tests/e2e) with the program started in the root.
#
# Needs root (chroot, mounts).

readonly kBundleMost=30000000  # bytes
readonly kCacheFolder=cestina-vorna
readonly kRootSuites=(bullseye trixie)
roots_dir=$root/build/roots
source "$root/scripts/lib/xvfb.sh"

# Every mount under build/roots, undone deepest first: a root is never copied or removed with
# /proc, /dev or the X socket bound into it.
unmount_roots() {
    local mounted
    mounted=$(awk -v top="$roots_dir/" 'index($2, top) == 1 { print $2 }' /proc/mounts | sort -r)
    local point
    for point in $mounted; do
        umount -l "$point" 2>/dev/null || true
    done
}

bundle_finish() {
    unmount_roots
    stop_xvfb
}

# The file against its limit, and what it says it carries.
case_bundle_carries() {
    local size
    size=$(stat -c %s "$bundle_file")
    echo "  $players-linux: $size bytes"
    [ "$size" -le "$kBundleMost" ] || return 1
    local name
    for name in instalator ld-linux-x86-64.so.2 qt.conf lib/libQt6Widgets.so.6 lib/libc.so.6 \
        lib/libXcursor.so.1 plugins/platforms/libqxcb.so fonts/ms_sans_serif.ttf \
        fonts/fonts.conf; do
        [ -f "$bundle_folder/$name" ] || {
            echo "  the folder lacks $name" >&2
            return 1
        }
    done
    # Every carried file is a Debian package's, whose version the folder records.
    local path package
    while read -r path; do
        package=$(dpkg -S "$path" | head -n1 | cut -d: -f1)
        grep -q "^$package:[^ ]* " "$bundle_folder/debian-packages.txt" || {
            echo "  $path ($package) is not in debian-packages.txt" >&2
            return 1
        }
    done <"$linux_build/bundle/carried-files.txt"
    grep -q '^libqt6widgets6:amd64 6\.' "$bundle_folder/debian-packages.txt"
}

# The cache folder: made at the first start, named by the content, used as it is later; a
# folder of another release is removed unless a running program holds it.
case_bundle_cache() {
    local cache=$work/cache-first
    local own=$cache/$kCacheFolder
    mkdir -p "$own/0123456789abcdef" "$own/fedcba9876543210" "$own/.rozbaluje-se-stale"
    touch "$own/0123456789abcdef/.pouziva-se" "$own/fedcba9876543210/.pouziva-se"
    touch -d '-1 hour' "$own/.rozbaluje-se-stale"
    # A running program of another release holds its folder.
    flock -s "$own/fedcba9876543210/.pouziva-se" sleep 30 &
    local holder=$!
    sleep 0.2
    XDG_CACHE_HOME=$cache run_with "$bundle_file" --version
    [ "$status" -eq 0 ] && [ "$out" = "instalator $version" ] || return 1
    local listed
    listed=$(ls -A "$own" | tr '\n' ' ')
    kill "$holder" 2>/dev/null || true
    wait "$holder" 2>/dev/null || true
    [ "$listed" = "$bundle_id fedcba9876543210 " ] || {
        echo "  the cache holds: $listed" >&2
        return 1
    }
    diff -r "$bundle_folder" "$own/$bundle_id" --exclude=.pouziva-se >/dev/null || return 1
    # A later start takes the folder as it is.
    local before
    before=$(stat -c %i "$own/$bundle_id/lib/libQt6Core.so.6")
    XDG_CACHE_HOME=$cache run_with "$bundle_file" --version
    [ "$status" -eq 0 ] && [ "$(stat -c %i "$own/$bundle_id/lib/libQt6Core.so.6")" = "$before" ] ||
        return 1
    # Without XDG_CACHE_HOME: ~/.cache.
    HOME=$work/home-cache run_with env -u XDG_CACHE_HOME "$bundle_file" --version
    [ "$status" -eq 0 ] && [ -f "$work/home-cache/.cache/$kCacheFolder/$bundle_id/instalator" ]
}

# First starts at once end in one whole folder and no temporary one.
case_bundle_concurrent_starts() {
    local cache=$work/cache-concurrent i
    local pids=()
    for i in 1 2 3 4 5 6; do
        XDG_CACHE_HOME=$cache "$bundle_file" --version >"$work/concurrent-$i" 2>&1 &
        pids+=($!)
    done
    local failed=0
    for i in "${!pids[@]}"; do
        wait "${pids[$i]}" || failed=1
        grep -q '^instalator ' "$work/concurrent-$((i + 1))" || failed=1
    done
    [ "$failed" -eq 0 ] && [ "$(ls -A "$cache/$kCacheFolder")" = "$bundle_id" ] &&
        diff -r "$bundle_folder" "$cache/$kCacheFolder/$bundle_id" --exclude=.pouziva-se >/dev/null
}

# Each failure says so on standard error with status 127 and, where a desktop is there, in a
# box (here a zenity of the test's own that notes its text).
case_bundle_failures() {
    local boxes=$work/boxes
    mkdir -p "$boxes/bin" "$work/cut" "$work/mounts/ro" "$work/mounts/noexec"
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/shown"\n' "$boxes" >"$boxes/bin/zenity"
    chmod +x "$boxes/bin/zenity"
    local size
    size=$(stat -c %s "$bundle_file")
    head -c $((size / 2)) "$bundle_file" >"$work/cut/$players-linux"
    chmod +x "$work/cut/$players-linux"
    mount -t tmpfs -o ro,size=1m tmpfs "$work/mounts/ro"
    mount -t tmpfs -o noexec,size=200m tmpfs "$work/mounts/noexec"
    local -a cases=(
        "cut|$work/cut/$players-linux|$work/cache-cut|--version|je poskozeny nebo neuplny"
        "unwritable|$bundle_file|$work/mounts/ro|--version|nelze zapisovat"
        "noexec|$bundle_file|$work/mounts/noexec|--version|(noexec)"
        "no display|$bundle_file|$work/cache-first||promenna DISPLAY neni nastavena"
        "elevated, no display|$bundle_file|$work/cache-first|--elevated|promenna DISPLAY neni nastavena"
        "display not there|$bundle_file|$work/cache-first||Nelze se pripojit k displeji :99"
    )
    local fits=0 entry name program cache argument text display
    for entry in "${cases[@]}"; do
        IFS='|' read -r name program cache argument text <<<"$entry"
        display=
        [ "$name" = "display not there" ] && display=:99
        rm -f "$boxes/shown"
        status=0
        env -u DISPLAY ${display:+DISPLAY=$display} WAYLAND_DISPLAY=wayland-test \
            PATH="$boxes/bin:$PATH" XDG_CACHE_HOME="$cache" "$program" ${argument:+"$argument"} \
            >"$work/out" 2>"$work/err" </dev/null || status=$?
        if [ "$status" -ne 127 ] || ! grep -qF -- "$text" "$work/err" ||
            ! grep -qF -- "$text" "$boxes/shown" 2>/dev/null; then
            echo "  $name: status $status, stderr: $(cat "$work/err"), box: $(cat "$boxes/shown" 2>/dev/null)" >&2
            fits=1
        fi
    done
    # Without a desktop, standard error alone.
    rm -f "$boxes/shown"
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$boxes/bin:$PATH" "$work/cut/$players-linux" \
        --version >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 127 ] && grep -q 'je poskozeny' "$work/err" && [ ! -e "$boxes/shown" ] || fits=1
    umount "$work/mounts/ro" "$work/mounts/noexec"
    return "$fits"
}

# The unpacked folder, given in VORNA_BUNDLE_DIR, runs as it is: nothing is unpacked, and the
# program installs from it with the translation the file carries.
case_bundle_given_folder() {
    local cache=$work/cache-given
    mkdir -p "$cache"
    local game
    game=$(fresh_game bundle-given-folder)
    VORNA_BUNDLE_DIR=$bundle_folder XDG_CACHE_HOME=$cache run_with "$bundle_file" --install "$game"
    [ "$status" -eq 0 ] && [ -z "$(ls -A "$cache")" ] && same_files "$game" "$expected"
}

# Under Xvfb, with the host's Qt, its plugins and a platform theme named in the environment,
# the running program maps shared objects of its own folder only.
case_bundle_maps_own_folder() {
    start_xvfb "$work" || return 1
    local cache=$work/cache-maps
    # Started from a folder of its own, which must stay empty (a player's Downloads).
    mkdir -p "$work/started-here"
    (cd "$work/started-here" && exec env XDG_CACHE_HOME="$cache" \
        LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libQt6Widgets.so.6 \
        LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu \
        QT_PLUGIN_PATH=/usr/lib/x86_64-linux-gnu/qt6/plugins QT_QPA_PLATFORMTHEME=gtk3 \
        "$bundle_file" >"$work/out" 2>"$work/err") &
    local pid=$!
    local window
    window=$(timeout 15 xdotool search --sync --onlyvisible \
        --name '^Instalace' 2>/dev/null | head -n1) || true
    local objects
    objects=$(awk '{ print $6 }' "/proc/$pid/maps" | grep '\.so' | sort -u)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -n "$window" ] || {
        echo "  no window" >&2
        return 1
    }
    [ -z "$(ls -A "$work/started-here")" ] || {
        echo "  wrote into the folder it was started from: $(ls -A "$work/started-here")" >&2
        return 1
    }
    local outside
    outside=$(grep -v "^$cache/$kCacheFolder/$bundle_id/" <<<"$objects" || true)
    echo "  $(wc -l <<<"$objects") shared objects mapped"
    [ -z "$outside" ] && [ "$(wc -l <<<"$objects")" -gt 40 ] || {
        echo "  mapped from outside the folder: $outside" >&2
        return 1
    }
}

# A Debian root made once with debootstrap and kept in build/roots/SUITE (make_roots.sh), with
# nothing bound into it while it is made.
ensure_root() {
    unmount_roots
    "$root/tests/release/make_roots.sh" "$1"
}

# Binds /proc, /dev, the X socket folder and the scratch folder SCRATCH (at its own path) into
# the root.
bind_into_root() {
    local target=$1 scratch=$2 folder
    for folder in /proc /dev /tmp/.X11-unix "$scratch"; do
        mkdir -p "$folder" "$target$folder"
        mountpoint -q "$target$folder" || mount --bind "$folder" "$target$folder"
    done
}

# The one file in a root: --install, --status, the uninstaller it left (--restore), and the
# window and the uninstaller's window by key presses, the program started in the root.
case_bundle_in_root() {
    local suite=$1
    ensure_root "$suite" || return 1
    local target=$roots_dir/$suite
    # What makes the root a player's machine without Qt.
    if [ -n "$(find "$target/usr/lib" -name 'libQt6*' -o -name 'libxcb.so*' -o -name '*.ttf' |
        head -n1)" ]; then
        echo "  $target holds Qt, X or font files" >&2
        return 1
    fi
    local scratch=$work/root-$suite
    mkdir -p "$scratch"
    bind_into_root "$target" "$scratch"
    cp "$bundle_file" "$scratch/$players-linux"
    cp -r "$sample_game" "$scratch/game"
    local in_root=(chroot "$target" env -i PATH=/usr/bin:/bin HOME="$scratch/home"
        XDG_CACHE_HOME="$scratch/cache")
    local fits=0
    run_with "${in_root[@]}" "$scratch/$players-linux" --install "$scratch/game"
    [ "$status" -eq 0 ] && [ "$(tail -n1 "$work/out")" = Hotovo ] &&
        same_files "$scratch/game" "$expected" || fits=1
    run_with "${in_root[@]}" "$scratch/$players-linux" --status "$scratch/game"
    [ "$status" -eq 0 ] && [ -n "$out" ] || fits=1
    cmp -s "$scratch/game/cestina-zaloha/odinstalovat" "$linux_build/bundle/instalator" || fits=1
    run_with "${in_root[@]}" "$scratch/game/cestina-zaloha/odinstalovat" --restore "$scratch/game"
    [ "$status" -eq 0 ] && same_files "$scratch/game" "$sample_game" || fits=1
    # The windows: the one file packed by vorna-int, and the program beside the int folder with
    # the uninstaller's window after it.
    local e2e=(env TMPDIR="$scratch" VORNA_E2E_LAUNCH="chroot $target" bash)
    if [ "$fits" -eq 0 ]; then
        "${e2e[@]}" "$root/tests/e2e/instalator_e2e.sh" "$linux_build/bundle/instalator" \
            "$sample_int" "$sample_game" "$expected" "$linux_build/bin/vorna-int" \
            >"$work/out" 2>"$work/err" || fits=1
        sed -n 's/^PASS: /  /p' "$work/out"
    fi
    if [ "$fits" -eq 0 ]; then
        "${e2e[@]}" "$root/tests/e2e/update_uninstall_e2e.sh" "$linux_build/bundle/instalator" \
            "$sample_int" "$sample_game" "$expected" "$linux_build/sample/int-v2" \
            "$linux_build/sample/expected-v2" >"$work/out" 2>"$work/err" || fits=1
        sed -n 's/^PASS: /  /p' "$work/out"
    fi
    unmount_roots
    # The mount points made in the root, empty once unmounted.
    rmdir "$target$scratch" "$target$work" 2>/dev/null || true
    return "$fits"
}

run_bundle_cases() {
    bundle_file=$dist/$players-linux
    bundle_folder=$linux_build/bundle/folder
    bundle_id=$(cat "$linux_build/bundle/id")
    [ "$(id -u)" -eq 0 ] || {
        echo "the one Linux file's cases need root (chroot, mounts)" >&2
        return 1
    }
    check "the one Linux file: at most 30 MB, carries the program, its libraries, loader, plugin, font" \
        case_bundle_carries
    check "the one Linux file unpacks once into its cache folder; unused old folders go, held ones stay" \
        case_bundle_cache
    check "first starts at once end in one whole cache folder" case_bundle_concurrent_starts
    check "a cut file, an unwritable or noexec cache, no display: said on stderr and in a box" \
        case_bundle_failures
    check "the unpacked folder in VORNA_BUNDLE_DIR runs as it is" case_bundle_given_folder
    check "with the host's Qt named in the environment, the program maps only its own folder" \
        case_bundle_maps_own_folder
    local suite
    for suite in "${kRootSuites[@]}"; do
        check "in a Debian $suite root: --install, --status, the uninstaller, the windows by keys" \
            case_bundle_in_root "$suite"
    done
}
