#!/usr/bin/env bash
# Makes what translators ship, in dist/ (<version> is the project's VERSION in CMakeLists.txt):
#
#   for players
#   cestina-vorna-<version>.exe                  the one-file installer for Windows (vorna-int pack)
#   cestina-vorna-<version>-linux                the same for Linux, executable: the program with
#                                                everything it maps (scripts/release/bundle.sh), so it
#                                                starts on any x86-64 distribution
#   CTIMNE.txt                                   the players' text of both systems (the archives
#                                                hold their system's part), UTF-8 with BOM, CR LF
#   cestina-vorna-<version>-windows.zip          cestina-vorna-<version>/: instalator.exe, int/,
#                                                CTIMNE.txt, licence/
#   cestina-vorna-<version>-linux-x86_64.tar.gz  cestina-vorna-<version>/: the same program
#                                                (bundle) as instalator, int/, CTIMNE.txt,
#                                                licence/, the desktop entry (instalator.desktop),
#                                                its icon (instalator.png) and
#                                                pridat-do-nabidky.sh, which puts the entry in the
#                                                desktop's menu
#   for translators
#   vorna-int-<version>-windows.zip              vorna-int-<version>/: vorna-int.exe, licence/
#   vorna-int-<version>-linux.tar.gz             vorna-int-<version>/: vorna-int, licence/
#
#   SHA256SUMS                                   of all the above (sha256sum -c SHA256SUMS)
#
# Each archive's folder also holds licence/: the project's LICENSE and the licences of what its
# programs carry of other people's work (scripts/lib/licences.sh).
#
#   scripts/release/release.sh [--sample] [--build DIR]... [INT_FOLDER]
#
# --build DIR takes the programs of a finished build instead of building them: a Linux build
# (DIR/bin/instalator, DIR/bin/vorna-int, and its bundle, made there if it is not yet) or a
# Windows one (DIR/bin/instalator.exe, DIR/bin/vorna-int.exe), told apart by what DIR/bin holds;
# once for each system. A system not given is built in build-release/linux (build-release/windows).
# Each build records the commit it was made from (DIR/build-commit.txt, cmake/BuildCommit.cmake):
# the release is refused when the builds are of different commits or not of this checkout's, or
# when they or this checkout had uncommitted changes, unless --sample (a release for tests).
#
# INT_FOLDER holds the four files the installer reads (vorna.int, vornam.int, qorgen.int,
# sound.int), and kontrola.sha256 if the translator made one (it must fit them, and what it lists
# beside them goes along: puvodni.sha256 and the release folders' files); without one, the
# archives get one written here. By default the sample that the Linux build makes. A release of
# the sample translation (the build's invented int folders, or a copy of them) or with the
# example contact translator@example.org is refused unless --sample asks for one (for tests).
# Paths given (INT_FOLDER, DIR, DIST and the signing files) are taken from where the script is
# run.
#
# Two runs on the same commit and int folder, built in any two folders, write the same bytes:
# SOURCE_DATE_EPOCH (from the environment, else the commit's time) is the time of every archived
# file and the PE time stamp that strip writes.
#
# Settings, from the environment:
#   DIST=FOLDER                   where the files go (default: dist/ in the checkout)
#   VORNA_TRANSLATOR_EMAIL=ADDR   the translator's contact, given to both builds (the note names
#                                 it) and written in CTIMNE.txt; without it the builds keep theirs
#                                 (the builds given must name it already)
#   VORNA_SIGN_CERT=FILE          sign the Windows one-file installer with this certificate (PEM
#   VORNA_SIGN_KEY=FILE           or DER, the chain after it) and its key (osslsigncode, Debian
#   VORNA_SIGN_PASS_FILE=FILE     12's backports), the key's password in FILE if it has one;
#                                 signed at SOURCE_DATE_EPOCH, so that the signature is the same
#                                 bytes each time
#
# The programs are stripped before they are packed: strip drops whatever follows the image. The
# Linux program's bundle is made of stripped files and never stripped again.
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
source scripts/lib/licences.sh
umask 022

root=$(pwd)
# A path as the caller gave it, from where the script was run (nothing for nothing).
from_caller() {
    [ -z "$1" ] || (cd "$caller" && realpath -m -- "$1")
}
dist=$root/dist
[ -z "${DIST:-}" ] || dist=$(from_caller "$DIST")
jobs=$(nproc)
version=$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
readonly kScripts=(vorna.int vornam.int qorgen.int sound.int)
readonly kChecksums=kontrola.sha256

fail() {
    echo "release.sh: $*" >&2
    exit 1
}

readonly kUsage="usage: scripts/release/release.sh [--sample] [--build DIR]... [INT_FOLDER]"
sample_allowed=0
linux_build=
windows_build=
int_folder=
# given_build DIR: DIR as the Linux or the Windows build, by what its bin/ holds.
given_build() {
    local dir
    dir=$(from_caller "$1")
    if [ -f "$dir/bin/instalator.exe" ]; then
        [ -z "$windows_build" ] || fail "two Windows builds given: $windows_build, $dir"
        windows_build=$dir
    elif [ -f "$dir/bin/instalator" ]; then
        [ -z "$linux_build" ] || fail "two Linux builds given: $linux_build, $dir"
        linux_build=$dir
    else
        fail "--build $1: no finished build there (neither bin/instalator nor bin/instalator.exe)"
    fi
}
while [ $# -gt 0 ]; do
    case $1 in
    --sample) sample_allowed=1 ;;
    --build)
        [ $# -ge 2 ] || fail "--build needs a build folder; $kUsage"
        given_build "$2"
        shift
        ;;
    --build=*) given_build "${1#--build=}" ;;
    -*) fail "unknown option $1; $kUsage" ;;
    *)
        [ -z "$int_folder" ] || fail "one int folder only: $int_folder, $1; $kUsage"
        int_folder=$(from_caller "$1")
        ;;
    esac
    shift
done

# The time of the release: of every file in the archives and of the programs' headers.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
        fail "not a git checkout: give the release's time as SOURCE_DATE_EPOCH (seconds since 1970)"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH is no number: $SOURCE_DATE_EPOCH"
# zip keeps times from 1980 on.
[ "$SOURCE_DATE_EPOCH" -ge 315532800 ] || fail "SOURCE_DATE_EPOCH lies before 1980"
export SOURCE_DATE_EPOCH

signing=0
if [ -n "${VORNA_SIGN_CERT:-}${VORNA_SIGN_KEY:-}" ]; then
    sign_cert=$(from_caller "${VORNA_SIGN_CERT:-}")
    sign_key=$(from_caller "${VORNA_SIGN_KEY:-}")
    if [ ! -f "$sign_cert" ] || [ ! -f "$sign_key" ]; then
        fail "signing needs both VORNA_SIGN_CERT and VORNA_SIGN_KEY, as files:" \
            "'${VORNA_SIGN_CERT:-}', '${VORNA_SIGN_KEY:-}'"
    fi
    sign_pass=()
    if [ -n "${VORNA_SIGN_PASS_FILE:-}" ]; then
        sign_pass=(-readpass "$(from_caller "$VORNA_SIGN_PASS_FILE")")
    fi
    signing=1
fi

email_setting=()
if [ -n "${VORNA_TRANSLATOR_EMAIL:-}" ]; then
    if LC_ALL=C grep -q '[^!-~]' <<<"$VORNA_TRANSLATOR_EMAIL"; then
        fail "VORNA_TRANSLATOR_EMAIL must be plain ASCII without blanks: $VORNA_TRANSLATOR_EMAIL"
    fi
    email_setting=(-DVORNA_TRANSLATOR_EMAIL="$VORNA_TRANSLATOR_EMAIL")
fi

# ---- One commit: the programs of both builds and everything else of the release (the texts,
# the licences, the release's time) come from the same commit, with no change beside it. A
# release for tests (--sample) may be made of uncommitted changes, and says so.
head=$(git -C "$root" rev-parse --verify HEAD 2>/dev/null) ||
    fail "not a git checkout: a release is made from a commit"
uncommitted() {
    if [ "$sample_allowed" -eq 1 ]; then
        echo "== note: $*; a release of the sample for tests only"
    else
        fail "$*: commit them, build again and release then"
    fi
}
if [ -n "$(git -C "$root" --no-optional-locks status --porcelain --untracked-files=no)" ]; then
    uncommitted "the checkout $root has uncommitted changes"
fi
# recorded BUILD KEY: what BUILD's build-commit.txt says of KEY (commit, changes).
recorded() {
    sed -n "s/^$2 //p" "$1/build-commit.txt" 2>/dev/null
}
# commit_of BUILD: the commit BUILD records; none stops the release.
commit_of() {
    local commit
    commit=$(recorded "$1" commit)
    if [ -z "$commit" ] || [ "$commit" = none ]; then
        fail "$1 records no commit (build-commit.txt): build it again in a git checkout"
    fi
    echo "$commit"
}
check_commit() {
    local build=$1 commit
    commit=$(commit_of "$build")
    [ "$commit" = "$head" ] ||
        fail "$build was built from commit $commit, this checkout is at $head:" \
            "release from the checkout it was built from, or build it again"
    if [ "$(recorded "$build" changes)" != none ]; then
        uncommitted "$build was built with uncommitted changes"
    fi
}
# ---- end of one commit

ensure_packages "${BUILD_PACKAGES[@]}" "${RELEASE_PACKAGES[@]}"
if [ -z "$linux_build" ]; then
    linux_build=$root/build-release/linux
    ensure_packages "${GUI_PACKAGES[@]}"
    echo "== Linux build ($linux_build)"
    cmake -S . -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_GUI=ON \
        -DVORNA_BUILD_TESTS=OFF "${email_setting[@]}"
    cmake --build "$linux_build" -j "$jobs"
fi
if [ -z "$windows_build" ]; then
    windows_build=$root/build-release/windows
    echo "== Windows build ($windows_build)"
    ./scripts/build-windows.sh "$windows_build"
fi
# Two builds of different commits are refused before either is compared with the checkout.
linux_commit=$(commit_of "$linux_build")
windows_commit=$(commit_of "$windows_build")
if [ "$linux_commit" != "$windows_commit" ]; then
    fail "the builds are of different commits: $linux_commit ($linux_build)," \
        "$windows_commit ($windows_build)"
fi
check_commit "$linux_build"
check_commit "$windows_build"
for program in "$linux_build"/bin/{instalator,vorna-int,instalator.png} \
    "$windows_build"/bin/{instalator.exe,vorna-int.exe}; do
    [ -f "$program" ] || fail "no $program"
done
if ! i686-w64-mingw32-objdump -f "$windows_build/bin/instalator.exe" | grep -q 'pei-i386'; then
    fail "$windows_build/bin/instalator.exe is not the 32-bit program that ships"
fi

# ---- The Linux program as one file for every distribution (scripts/release/bundle.sh): the
# launcher with the program, every library it maps, the loader, Qt's plugin and the font in its
# image, made in the Linux build (target vorna_bundle: once, then kept while its inputs stay).
# What it carries is listed, one host path a line, in $bundle_carried (for the licences); the
# Debian packages' versions are in the bundle's debian-packages.txt. linux_bundle OUT copies the
# one file, stripped already, to OUT.
bundle_carried=$linux_build/bundle/carried-files.txt
linux_bundle() {
    ensure_packages "${BUNDLE_PACKAGES[@]}"
    cmake --build "$linux_build" --target vorna_bundle >/dev/null ||
        fail "the bundle of $linux_build could not be made" \
            "(cmake --build $linux_build --target vorna_bundle)"
    [ -f "$bundle_carried" ] || fail "no $bundle_carried"
    cp "$linux_build/bundle/instalator" "$1"
}
# ---- end of the one Linux file

# The contact of the builds, which the note of both programs names; CTIMNE.txt names the same.
contact_of() {
    sed -n 's/^VORNA_TRANSLATOR_EMAIL:[A-Z]*=//p' "$1/CMakeCache.txt"
}
email=$(contact_of "$linux_build")
[ -n "$email" ] || fail "$linux_build/CMakeCache.txt names no VORNA_TRANSLATOR_EMAIL"
if [ "$(contact_of "$windows_build")" != "$email" ]; then
    fail "the builds name different contacts: $email ($linux_build)," \
        "$(contact_of "$windows_build") ($windows_build)"
fi
if [ -n "${VORNA_TRANSLATOR_EMAIL:-}" ] && [ "$VORNA_TRANSLATOR_EMAIL" != "$email" ]; then
    fail "the builds name $email, not VORNA_TRANSLATOR_EMAIL=$VORNA_TRANSLATOR_EMAIL" \
        "(configure them with -DVORNA_TRANSLATOR_EMAIL=$VORNA_TRANSLATOR_EMAIL)"
fi

int_folder=$(realpath "${int_folder:-$linux_build/bin/int}")
for name in "${kScripts[@]}"; do
    [ -f "$int_folder/$name" ] || fail "$int_folder has no $name"
done

# What the release is made of, refused when it is the build's sample or its example contact: a
# release for players carries a translator's own int folder and names their address.
readonly kExampleContact=translator@example.org
sample_source() {
    local sample name
    for sample in "$linux_build/bin/int" "$linux_build/sample/int-v2"; do
        [ -d "$sample" ] || continue
        if [ "$(realpath "$sample")" = "$int_folder" ]; then
            echo "$sample"
            return 0
        fi
        for name in "${kScripts[@]}"; do
            if cmp -s "$int_folder/$name" "$sample/$name"; then
                echo "$sample/$name"
                return 0
            fi
        done
    done
    return 1
}
if sample=$(sample_source) && [ "$sample_allowed" -eq 0 ]; then
    same=
    if [ "$(realpath "$sample")" != "$int_folder" ]; then
        same=" (the same bytes as $sample)"
    fi
    fail "$int_folder is the sample translation that the build makes$same:" \
        "give the translator's int folder, or --sample for a release of the sample"
fi
if [ "$email" = "$kExampleContact" ] && [ "$sample_allowed" -eq 0 ]; then
    fail "the builds name the example contact $email: configure them with" \
        "VORNA_TRANSLATOR_EMAIL=<the translator's address>, or --sample for a release of the sample"
fi
echo "== int folder: $int_folder${sample:+ (the sample)}"
echo "== contact: $email"
echo "== time: $SOURCE_DATE_EPOCH ($(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC'))"
echo "== commit: $head"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
players=cestina-vorna-$version
tools=vorna-int-$version

# The int folder of both archives, with its checksums; the one-file installers are packed from it.
int_stage=$stage/int
mkdir -p "$int_stage"
for name in "${kScripts[@]}"; do
    cp "$int_folder/$name" "$int_stage/"
done
if [ -f "$int_folder/$kChecksums" ]; then
    cp "$int_folder/$kChecksums" "$int_stage/"
    # What the list names beside the scripts: puvodni.sha256 and the release folders' files
    # (NAME/file, one level), which the installer reads too.
    while IFS= read -r name; do
        name=${name%$'\r'}
        [[ $name =~ ^([a-z0-9-]+/)?[^/\\:]+$ && $name != */. && $name != */.. && $name != . &&
            $name != .. ]] || fail "$int_folder/$kChecksums names $name"
        if [ ! -e "$int_stage/$name" ]; then
            mkdir -p "$int_stage/$(dirname "$name")"
            cp "$int_folder/$name" "$int_stage/$name"
        fi
    done < <(sed 's/^[0-9a-fA-F]\{64\} [ *]//' "$int_folder/$kChecksums")
    (cd "$int_stage" && sha256sum --check --strict --quiet "$kChecksums") ||
        fail "$int_folder/$kChecksums does not fit the files beside it"
else
    (cd "$int_stage" && sha256sum "${kScripts[@]}" >"$kChecksums")
fi
find "$int_stage" -type f -exec chmod 644 {} +

mkdir -p "$stage/bin"
i686-w64-mingw32-strip -o "$stage/bin/instalator.exe" "$windows_build/bin/instalator.exe"
i686-w64-mingw32-strip -o "$stage/bin/vorna-int.exe" "$windows_build/bin/vorna-int.exe"
linux_bundle "$stage/bin/instalator"
strip -o "$stage/bin/vorna-int" "$linux_build/bin/vorna-int"

# ---- Licences ----
# What each archive's programs carry of other people's work, as files of Debian's packages: the
# run-times linked into them and the headers whose code they compiled in. licence_folder makes
# an archive's licence/ of the project's LICENSE and those packages' licences.
windows_carried() {
    local part path
    for part in crt2.o libstdc++.a libgcc.a libgcc_eh.a libwinpthread.a libmingw32.a \
        libmingwex.a libmsvcrt.a libkernel32.a; do
        path=$(i686-w64-mingw32-g++-posix -print-file-name="$part")
        [ "${path:0:1}" = / ] || fail "the MinGW compiler finds no $part"
        printf '%s\n' "$path"
    done
}
linux_carried() {
    local part path
    # The C start-up objects and libgcc; libstdc++.so's package holds the C++ library's headers,
    # whose templates are compiled into the programs.
    for part in crt1.o crti.o libc_nonshared.a libgcc.a libstdc++.so; do
        path=$(g++ -print-file-name="$part")
        [ "${path:0:1}" = / ] || fail "the compiler finds no $part"
        printf '%s\n' "$path"
    done
}
qt_carried() {
    # Qt's headers (inline code and templates).
    echo "$(pkg-config --variable=includedir Qt6Widgets 2>/dev/null ||
        echo /usr/include/x86_64-linux-gnu/qt6)/QtWidgets/qwidget.h"
}
bundle_files() {
    # What the Linux program's bundle carries: Qt, the C library and its loader, the font, ...
    cat "$bundle_carried"
}
xxhash_carried() {
    # xxHash's header, compiled into every program (the backup's and the payload's checksum).
    echo /usr/include/xxhash.h
}
cli11_carried() {
    echo "${VORNA_CLI11_HEADERS:-/usr/include/CLI}/CLI.hpp"
}
# licence_folder DEST LIST...: the files that the functions LIST name. The four folders are
# collected side by side (each is many short dpkg and sed runs).
licence_folder() {
    local dest=$1 list
    shift
    mkdir -p "$dest"
    cp LICENSE "$dest/LICENSE"
    for list in "$@"; do
        "$list"
    done >"$dest.carried"
    collect_licences "$dest" "$dest.carried" || fail "the licences of $dest"
}
licence_jobs=()
licence_folder "$stage/licence/windows-players" windows_carried xxhash_carried &
licence_jobs+=($!)
licence_folder "$stage/licence/windows-tools" windows_carried xxhash_carried cli11_carried &
licence_jobs+=($!)
licence_folder "$stage/licence/linux-players" linux_carried xxhash_carried qt_carried bundle_files &
licence_jobs+=($!)
licence_folder "$stage/licence/linux-tools" linux_carried xxhash_carried cli11_carried &
licence_jobs+=($!)
for job in "${licence_jobs[@]}"; do
    wait "$job" || exit 1
done

# CTIMNE.txt from the templates of the systems it is for (players_text OUT SYSTEM...), one part
# after another: the version and the contact filled in, UTF-8 with a byte-order mark and CR LF
# line ends, which Notepad from Windows XP on reads with the diacritics.
players_text() {
    local out=$1 system template
    shift
    printf '\xEF\xBB\xBF' >"$out"
    for system in "$@"; do
        template=$(<"scripts/release/CTIMNE-$system.txt.in")
        template=${template//@VERSION@/"$version"}
        template=${template//@EMAIL@/"$email"}
        [ "$system" = "$1" ] || printf '\n\n'
        printf '%s\n' "$template"
    done | sed 's/$/\r/' >>"$out"
}

mkdir -p "$stage/windows/$players" "$stage/linux/$players" "$stage/windows/$tools" \
    "$stage/linux/$tools"
cp -r "$int_stage" "$stage/bin/instalator.exe" "$stage/windows/$players/"
players_text "$stage/windows/$players/CTIMNE.txt" windows
cp -r "$int_stage" "$stage/bin/instalator" "$linux_build/bin/instalator.png" \
    src/app/resources/instalator.desktop src/app/resources/pridat-do-nabidky.sh \
    "$stage/linux/$players/"
chmod 644 "$stage/linux/$players/instalator.png" "$stage/linux/$players/instalator.desktop"
players_text "$stage/linux/$players/CTIMNE.txt" linux
cp "$stage/bin/vorna-int.exe" "$stage/windows/$tools/"
cp "$stage/bin/vorna-int" "$stage/linux/$tools/"
cp -r "$stage/licence/windows-players" "$stage/windows/$players/licence"
cp -r "$stage/licence/windows-tools" "$stage/windows/$tools/licence"
cp -r "$stage/licence/linux-players" "$stage/linux/$players/licence"
cp -r "$stage/licence/linux-tools" "$stage/linux/$tools/licence"

products=("$players.exe" "$players-linux" CTIMNE.txt "$players-windows.zip"
    "$players-linux-x86_64.tar.gz" "$tools-windows.zip" "$tools-linux.tar.gz")
mkdir -p "$dist"
(cd "$dist" && rm -f "${products[@]}" SHA256SUMS)

# Beside the one-file installers, which carry no text of their own: both systems' parts.
players_text "$dist/CTIMNE.txt" windows linux
chmod 644 "$dist/CTIMNE.txt"

"$stage/bin/vorna-int" pack "$int_stage" --program "$stage/bin/instalator.exe" \
    -o "$dist/$players.exe" >/dev/null
"$stage/bin/vorna-int" pack "$int_stage" --program "$stage/bin/instalator" \
    -o "$dist/$players-linux" >/dev/null
chmod 755 "$dist/$players-linux"
chmod 644 "$dist/$players.exe"

# ---- Signing ----
# The Windows one file signed after its translation was packed on (the signature covers it; the
# program finds its payload before the certificate table) and before the checksums, at the
# release's time, so that the same key gives the same bytes. No time-stamping server: that would
# need the network and give other bytes each time.
if [ "$signing" -eq 1 ]; then
    ensure_backports_packages "${SIGN_PACKAGES[@]}"
    osslsigncode sign -certs "$sign_cert" -key "$sign_key" "${sign_pass[@]}" \
        -h sha256 -n "Cestina do hry Vorna $version" -st "$SOURCE_DATE_EPOCH" \
        -in "$dist/$players.exe" -out "$stage/signed.exe" >/dev/null ||
        fail "osslsigncode could not sign $players.exe"
    cp "$stage/signed.exe" "$dist/$players.exe"
    chmod 644 "$dist/$players.exe"
    echo "== signed $players.exe with $sign_cert"
fi

# zip_folder/tar_folder STAGE FOLDER ARCHIVE: STAGE/FOLDER into ARCHIVE, named from FOLDER down,
# in sorted order, with no owner of this machine, every file and folder at the release's time
# (zip keeps local times: read in UTC; -X leaves out the extra fields of owners and times).
touch_folder() {
    find "$1/$2" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
zip_folder() {
    touch_folder "$1" "$2"
    (cd "$1" && find "$2" -print | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$3")
}
tar_folder() {
    tar -C "$1" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        --format=gnu -cf - "$2" | gzip -9n >"$3"
}
zip_folder "$stage/windows" "$players" "$dist/$players-windows.zip"
tar_folder "$stage/linux" "$players" "$dist/$players-linux-x86_64.tar.gz"
zip_folder "$stage/windows" "$tools" "$dist/$tools-windows.zip"
tar_folder "$stage/linux" "$tools" "$dist/$tools-linux.tar.gz"

(cd "$dist" && sha256sum "${products[@]}" >SHA256SUMS)
cd "$root"
echo "== $dist"
(cd "$dist" && ls -l "${products[@]}" SHA256SUMS)
