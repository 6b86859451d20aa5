#!/usr/bin/env bash
# The game on FAT through the kernel's own vfat driver, which this machine's kernel lacks: a
# small virtual machine (qemu, no KVM needed) boots Debian's cloud kernel with an initramfs of
# busybox, the kernel's FAT and loop modules, the program with the libraries it maps and the
# sample. In it, a FAT image mounted with showexec (no execute bit for a name without .exe), the
# game's names in lower case and in capitals: the installation, after which every file read by
# the name the folder lists is the translation and the names are as they were; --status; the end
# of the run saying how to uninstall, whose command restores the originals byte for byte. Then
# FAT without showexec: the uninstaller left in the backup folder restores (--restore, as the
# window's Odinstalovat does).
#
# usage: vfat_vm_e2e.sh <instalator> <int folder> <sample game folder> <expected folder>
#                       <kernel folder>
#
# The kernel folder holds Debian's kernel package unpacked (boot/vmlinuz-*, lib/modules/*); when
# it has none, the package is fetched there with apt-get download. Skipped (status 77), with the
# reason, where qemu, busybox or the kernel package are not to be had.
set -euo pipefail

program=$(realpath "$1")
int_folder=$(realpath "$2")
sample_game=$(realpath "$3")
expected=$(realpath "$4")
kernel_folder=$5

skip() {
    echo "SKIP: $*"
    exit 77
}
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86 is not installed"
busybox=$(command -v busybox) || skip "busybox-static is not installed"
file -L "$busybox" | grep -q 'statically linked' || skip "$busybox is not static (busybox-static)"

mkdir -p "$kernel_folder"
kernel_folder=$(realpath "$kernel_folder")
if ! ls "$kernel_folder"/boot/vmlinuz-* >/dev/null 2>&1; then
    package=$(apt-cache depends linux-image-cloud-amd64 2>/dev/null |
        awk '/Depends: linux-image-/ { print $2; exit }') || true
    [ -n "$package" ] || skip "no Debian kernel package known to apt (linux-image-cloud-amd64)"
    (cd "$kernel_folder" && apt-get download "$package" >/dev/null 2>&1) ||
        skip "the kernel package $package could not be fetched"
    dpkg-deb -x "$kernel_folder/$package"_*.deb "$kernel_folder"
    rm -f "$kernel_folder/$package"_*.deb
fi
vmlinuz=$(ls "$kernel_folder"/boot/vmlinuz-* | head -n1)
modules=$(ls -d "$kernel_folder"/lib/modules/* | head -n1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/console" ] && { echo "--- the machine's console" >&2; tail -n 40 "$work/console" >&2; }
    exit 1
}

# The initramfs: busybox, the modules, the program with what it maps, the sample.
root="$work/root"
mkdir -p "$root"/{bin,proc,sys,dev,tmp,mnt,modules,prog,sample}
cp "$busybox" "$root/bin/busybox"
for module in loop fat vfat nls_cp437 nls_ascii nls_utf8; do
    found=$(find "$modules" -name "$module.ko*" | head -n1)
    [ -n "$found" ] || fail "no $module module in $modules"
    case "$found" in
        *.xz) xz -dc "$found" >"$root/modules/$module.ko" ;;
        *.zst) zstd -qdc "$found" >"$root/modules/$module.ko" ;;
        *) cp "$found" "$root/modules/$module.ko" ;;
    esac
done
cp "$program" "$root/prog/instalator"
cp -r "$int_folder" "$root/prog/int"
for library in $(ldd "$program" | awk '$3 ~ /^\// { print $3 } $1 ~ /^\/.*ld-linux/ { print $1 }'); do
    mkdir -p "$root$(dirname "$library")"
    cp -L "$library" "$root$library"
done
cp -r "$sample_game" "$root/sample/game"
cp -r "$expected" "$root/sample/expected"

cat >"$root/init" <<'GUEST'
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp
for module in loop fat vfat nls_cp437 nls_ascii nls_utf8; do insmod /modules/$module.ko; done
export HOME=/tmp PATH=/bin
failures=0
fail() { echo "VM-FAIL: $case: $*"; failures=$((failures + 1)); }
# VM-OK for the case when it added no failure since `begin`.
begin() { case=$1; before=$failures; }
passed() { [ "$failures" -eq "$before" ] && echo "VM-OK: $case"; }

# A fresh FAT disk mounted with $1 at /mnt, the game in /mnt/vorna in $2 (lower, upper).
disk() {
    umount /mnt 2>/dev/null
    losetup -d /dev/loop0 2>/dev/null
    dd if=/dev/zero of=/tmp/disk.img bs=1M count=64 2>/dev/null
    mkdosfs /tmp/disk.img >/dev/null
    losetup /dev/loop0 /tmp/disk.img
    mount -t vfat -o "$1" /dev/loop0 /mnt || { fail "mount -o $1"; return; }
    grep -q ' /mnt vfat ' /proc/mounts || fail "no vfat at /mnt"
    mkdir /mnt/vorna
    for f in vorna.dat vornam.exe qorgen.dat sound.ltx; do
        name=$f
        [ "$2" = upper ] && name=$(echo "$f" | tr a-z A-Z)
        cp /sample/game/$f /mnt/vorna/$name
    done
    listing=$(ls /mnt/vorna)
}
# Every file by its listed name equals $1's; the names as before; the backup folder there or not.
files_are() {
    for name in $listing; do
        cmp -s /mnt/vorna/$name $1/$(echo "$name" | tr A-Z a-z) || fail "$name is not that of $1"
    done
    [ "$(ls /mnt/vorna | grep -vx cestina-zaloha)" = "$listing" ] || fail "names: $(ls /mnt/vorna)"
    if [ "$2" = backup ]; then
        [ -d /mnt/vorna/cestina-zaloha ] || fail "no backup folder"
    else
        [ ! -e /mnt/vorna/cestina-zaloha ] || fail "the backup folder stayed"
    fi
}

for names in lower upper; do
    begin "showexec, $names"
    disk showexec $names
    /prog/instalator --install /mnt/vorna/ >/tmp/out 2>/tmp/err || fail "--install: $(cat /tmp/err)"
    files_are /sample/expected backup
    [ "$(/prog/instalator --status /mnt/vorna/ | grep -c ': translated$')" = 4 ] || fail "--status"
    [ -x /mnt/vorna/cestina-zaloha/odinstalovat ] && fail "the uninstaller has an execute bit"
    grep -q 'nelze na tomto disku spustit' /tmp/out || fail "no notice: $(cat /tmp/out)"
    command=$(tail -n 1 /tmp/out)
    (cd / && eval "$command") >/tmp/restore 2>&1 || fail "$command: $(cat /tmp/restore)"
    files_are /sample/game
    passed
done
begin "without showexec"
disk rw upper
/prog/instalator --install /mnt/vorna/ >/tmp/out 2>/tmp/err || fail "--install: $(cat /tmp/err)"
grep -q -- '--restore' /tmp/out && fail "a notice where the uninstaller starts"
/mnt/vorna/cestina-zaloha/odinstalovat --restore /mnt/vorna/ >/tmp/restore 2>&1 ||
    fail "the uninstaller: $(cat /tmp/restore)"
files_are /sample/game
passed
echo "VM-DONE: $failures"
umount /mnt
poweroff -f
GUEST
chmod +x "$root/init"
(cd "$root" && find . | "$busybox" cpio -o -H newc 2>/dev/null) >"$work/initramfs.cpio"

accel=()
[ -w /dev/kvm ] && accel=(-enable-kvm)
timeout 600 qemu-system-x86_64 "${accel[@]}" -m 1024 -nographic -no-reboot -kernel "$vmlinuz" \
    -initrd "$work/initramfs.cpio" -append "console=ttyS0 panic=-1 quiet" \
    >"$work/console" 2>&1 </dev/null || true
tr -d '\r' <"$work/console" | grep '^VM-' || true
grep -q 'VM-DONE: 0' "$work/console" || fail "the machine's checks did not all pass"
echo "PASS: FAT through the kernel's vfat driver, with and without showexec, in a virtual machine"
