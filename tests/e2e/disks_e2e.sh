#!/usr/bin/env bash
# The game on the disks players share with Windows, through the FUSE file systems Debian ships,
# each on a loop image: exFAT (exfat-fuse, which finds a name in any letter case) and NTFS
# (ntfs-3g, which does not, and lowntfs-3g with ignore_case). For each, the game's names in lower
# case and in capitals: the installation by the command line, after which every file read by the
# name the folder lists is the translation without a remount and the names are as they were;
# --status; --restore, which gives the originals back byte for byte; and the uninstaller left in
# the backup folder, started in a real X server and driven by key presses, which gives them back
# too and leaves no backup folder, though the disk keeps its running file as a hidden one until
# it ends. Then exfat-fuse with fmask, a disk without execute bits: the end of the run, on the
# command line and in the window, says how to uninstall, and the command it gives works.
#
# usage: disks_e2e.sh <instalator> <int folder> <sample game folder> <expected folder>
#
# Needs root (loop devices, FUSE mounts); skipped (status 77) with the reason where the machine
# has no FUSE or no loop devices. FAT through the kernel's own driver (vfat with showexec) is
# vfat_vm_e2e.sh's, in a virtual machine.
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")

skip() {
    echo "SKIP: $*"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root for loop devices and FUSE mounts"
[ -c /dev/fuse ] || skip "no /dev/fuse on this machine"
for tool in losetup mkfs.exfat mount.exfat-fuse mkntfs ntfs-3g lowntfs-3g; do
    command -v "$tool" >/dev/null || skip "$tool is not installed (exfat-fuse, exfatprogs, ntfs-3g)"
done

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

mounted=()
loops=()
unmount_all() {
    local point loop
    for point in "${mounted[@]}"; do umount "$point" 2>/dev/null || true; done
    for loop in "${loops[@]}"; do losetup -d "$loop" 2>/dev/null || true; done
    mounted=()
    loops=()
}
trap 'unmount_all; cleanup' EXIT

files=(vorna.dat vornam.exe qorgen.dat sound.ltx)
notice_title='^Instalator cestiny do Tessmir:Vorna$'
mkdir -p "$work/program" "$work/home"
cp "$program" "$work/program/instalator"
disk_mib=$(($(stat -c %s "$program") * 2 / 1048576 + 32))
cp -r "$int_folder" "$work/program/int"

# make_disk NAME FS [MOUNT OPTIONS]: a fresh image of FS (exfat, ntfs, ntfs-ignore-case) mounted
# at $work/NAME; sets disk. mount_disk mounts it again.
make_disk() {
    local image="$work/$1.img"
    # Room for the game and the uninstaller's copy of the program (a sanitized build's is large).
    truncate -s "$disk_mib"M "$image"
    case "$2" in
        exfat) mkfs.exfat "$image" >/dev/null ;;
        *) mkntfs -F -q "$image" >/dev/null 2>&1 ;;
    esac
    mount_disk "$@"
}
mount_disk() {
    local name=$1 fs=$2 options=${3:-}
    local image="$work/$name.img"
    disk="$work/$name"
    mkdir -p "$disk"
    case "$fs" in
        exfat)
            local loop
            loop=$(losetup -f --show "$image") || skip "no loop device to mount an exFAT image on"
            loops+=("$loop")
            mount.exfat-fuse ${options:+-o "$options"} "$loop" "$disk" 2>/dev/null
            ;;
        ntfs) ntfs-3g ${options:+-o "$options"} "$image" "$disk" ;;
        ntfs-ignore-case) lowntfs-3g -o "ignore_case${options:+,$options}" "$image" "$disk" ;;
    esac
    mounted+=("$disk")
    game="$disk/vorna"
}

# The sample game in $disk/vorna, its names in lower case or in capitals ($1: lower, upper).
put_game() {
    mkdir -p "$game"
    local f listed
    for f in "${files[@]}"; do
        listed=$f
        [ "$1" = upper ] && listed=$(echo "$f" | tr '[:lower:]' '[:upper:]')
        cp "$sample_game/$f" "$game/$listed"
    done
    listing_before=$(find "$game" -mindepth 1 -maxdepth 1 ! -name cestina-zaloha -printf '%f\n' | sort)
}

# Whether every game file, read by the name the folder lists, equals the file of the same name in
# $1.
listed_equal() {
    local name
    for name in $listing_before; do
        cmp -s "$game/$name" "$1/$(echo "$name" | tr '[:upper:]' '[:lower:]')" || return 1
    done
}

# listed_equal, or the test fails; and the folder lists the names it listed before the run,
# beside the backup folder when $2 is "with backup".
listed_files_are() {
    listed_equal "$1" || fail "$case_name: the files by their listed names are not those of $1"
    local listing
    listing=$(find "$game" -mindepth 1 -maxdepth 1 ! -name cestina-zaloha -printf '%f\n' | sort)
    [ "$listing" = "$listing_before" ] ||
        fail "$case_name: the folder lists ${listing//$'\n'/ }, not ${listing_before//$'\n'/ }"
    if [ "${2:-}" = "with backup" ]; then
        [ -d "$game/cestina-zaloha" ] || fail "$case_name: no backup folder"
    else
        [ ! -e "$game/cestina-zaloha" ] || fail "$case_name: the backup folder stayed: $(ls -A "$game/cestina-zaloha")"
    fi
}

run_cli() {
    status=0
    HOME="$work/home" "$work/program/instalator" "$@" >"$work/out" 2>"$work/err" || status=$?
    cat "$work/out" "$work/err" >"$work/program.log"
}

install_cli() {
    run_cli --install "$game/"
    [ "$status" -eq 0 ] || fail "$case_name: --install ended with $status"
    listed_files_are "$expected" "with backup"
}

# The uninstaller left in the backup folder, in the window: Odinstalovat, then Zavrit; the
# backup folder gone within five seconds of its end.
uninstall_by_window() {
    local uninstaller="$game/cestina-zaloha/odinstalovat"
    [ -x "$uninstaller" ] || fail "$case_name: no uninstaller that starts"
    (cd "$work" && HOME="$work/home" QT_QPA_PLATFORM=xcb exec "$uninstaller") >"$work/program.log" 2>&1 &
    app_pid=$!
    local window
    window=$(wait_window '^Odinstalace cestiny do Tessmir: Vorna$')
    press "$window" space  # Odinstalovat has the focus
    for _ in $(seq 100); do
        listed_equal "$sample_game" && [ ! -e "$game/cestina-zaloha/zaloha.dat" ] && break
        sleep 0.1
    done
    close_and_wait "$window"  # Odinstalovat is disabled, the focus is on Zavrit
    for _ in $(seq 50); do
        [ -e "$game/cestina-zaloha" ] || break
        sleep 0.1
    done
    listed_files_are "$sample_game"
}

cases=(
    "exfat lower|exfat|lower"
    "exfat capitals|exfat|upper"
    "ntfs lower|ntfs|lower"
    "ntfs capitals|ntfs|upper"
    "ntfs ignoring case (lowntfs-3g lists every name in lower case)|ntfs-ignore-case|upper"
)
number=0
for entry in "${cases[@]}"; do
    IFS='|' read -r case_name fs names <<<"$entry"
    number=$((number + 1))
    make_disk "disk$number" "$fs"
    put_game "$names"

    install_cli
    run_cli --status "$game/"
    [ "$status" -eq 0 ] && [ "$(grep -c ': translated$' "$work/out")" -eq 4 ] ||
        fail "$case_name: --status gave $status: $(cat "$work/out")"
    grep -q -- '--restore' "$work/out" && fail "$case_name: a notice about uninstalling where the uninstaller starts"

    run_cli --restore "$game/"
    [ "$status" -eq 0 ] || fail "$case_name: --restore ended with $status"
    listed_files_are "$sample_game"
    run_cli --status "$game/"
    [ "$status" -eq 0 ] && [ "$(grep -c ': original$' "$work/out")" -eq 4 ] ||
        fail "$case_name: --status after the restore gave $status: $(cat "$work/out")"

    install_cli
    uninstall_by_window

    # What the disk holds, mounted anew, is the same.
    unmount_all
    mount_disk "disk$number" "$fs"
    listed_files_are "$sample_game"
    unmount_all
    echo "ok   $case_name: installed, --status, --restore and the uninstaller, by the names listed"
done

# A disk without execute bits: exfat-fuse with fmask=0111.
case_name="exfat without execute bits"
make_disk disk-noexec exfat fmask=0111
put_game upper
install_cli
[ ! -x "$game/cestina-zaloha/odinstalovat" ] || fail "$case_name: the uninstaller has execute bits"
grep -q 'nelze na tomto disku spustit' "$work/out" || fail "$case_name: no notice: $(cat "$work/out")"
[ "$(sed -n '/^Hotovo$/=' "$work/out")" -lt "$(sed -n '/nelze na tomto disku spustit/=' "$work/out")" ] ||
    fail "$case_name: the notice does not follow Hotovo"
command_line=$(tail -n1 "$work/out")
case "$command_line" in
    *" --restore "*) ;;
    *) fail "$case_name: the last line is no command: $command_line" ;;
esac
status=0
(cd / && HOME="$work/home" eval "$command_line") >"$work/program.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "$case_name: the notice's command ($command_line) ended with $status"
listed_files_are "$sample_game"
echo "ok   $case_name: the command line's end says how to uninstall, and that command restores"

# The same in the window: after Hotovo, a notice.
cd "$work"
mkdir -p "$work/home/.wine/drive_c"
ln -s "$game" "$work/home/.wine/drive_c/vorna"
HOME="$work/home" QT_QPA_PLATFORM=xcb "$work/program/instalator" >"$work/program.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Instalace')
press "$main" space  # Start has the focus
note=$(wait_window "$notice_title")
press "$note" Return
wait_gone "$notice_title"
notice=$(wait_window "$notice_title")
listed_files_are "$expected" "with backup"
press "$notice" Return
wait_gone "$notice_title"
close_and_wait "$main"
run_cli --restore "$game/"
[ "$status" -eq 0 ] || fail "$case_name: --restore after the window ended with $status"
listed_files_are "$sample_game"
echo "ok   $case_name: the window shows a notice after Hotovo"

echo "PASS: the game on exFAT and NTFS through FUSE, in lower case and in capitals"
