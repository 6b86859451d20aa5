#!/usr/bin/env bash
# The release script on finished builds, into a scratch dist folder: the files it writes, each
# archive listed and unpacked, the players' text, the checksums, and the shipped programs run:
# stripped, the one-file installers carrying the translation and installing it (the Windows one
# under Wine), the archives' installer installing from its int folder. Then what the release says
# it is: the sample and the example contact refused, the fixed times, the licence folders, the
# same bytes from builds in other folders (the shipped programs are built again, about a minute
# and a half), and a signed Windows one file (openssl and osslsigncode); and the one Linux file as
# players' machines run it, here and in Debian 11 and 13 roots (bundle_cases.sh; needs root).
#
#   check_release.sh LINUX_BUILD WINDOWS_BUILD
#
# LINUX_BUILD is a Linux build with the Qt program and the sample (bin/, sample/), WINDOWS_BUILD
# the 32-bit Windows build (bin/instalator.exe, bin/vorna-int.exe).
set -euo pipefail

root=$(realpath "$(dirname "$0")/../..")
linux_build=$(realpath "$1")
windows_build=$(realpath "$2")
readonly kWineRun=$root/scripts/wine-run.sh
readonly kFiles=(vorna.dat vornam.exe qorgen.dat sound.ltx)
readonly kScripts=(vorna.int vornam.int qorgen.int sound.int)
readonly kCarried="Preklad nese tento program v sobe"
readonly kBeside="Skripty cte z adresare int vedle programu"
wine_run=
version=$("$linux_build/bin/instalator" --version | sed -n 's/^instalator //p')
email=$(sed -n 's/^VORNA_TRANSLATOR_EMAIL:[A-Z]*=//p' "$linux_build/CMakeCache.txt")
players=cestina-vorna-$version
tools=vorna-int-$version
sample_int=$linux_build/bin/int
sample_game=$linux_build/sample/game
expected=$linux_build/sample/expected

work=$(mktemp -d /tmp/vorna-release.XXXXXX)
export VORNA_WINE_PREFIX_ROOT=$windows_build/release-test-wine
# The bundle compressed once for both Linux builds of the same commit (scripts/release/bundle.sh).
export VORNA_BUNDLE_CACHE=$work/bundle-cache
finish() {
    bundle_finish
    if [ -f "$work/dist/$players.exe" ]; then
        "$kWineRun" --kill "$work/dist/$players.exe" || true
    fi
    rm -rf "$work"
}
trap finish EXIT
source "$root/tests/cli/lib.sh"
source "$root/tests/release/bundle_cases.sh"


# Runs the release script on the two builds into DIST (the settings after it given in its
# environment); sets status, out and err. The builds name the example contact and most cases
# release the sample: release_options holds --sample unless a case sets it otherwise, as
# linux_build, windows_build and int_folder.
release_options=(--sample)
release() {
    local dist=$1
    shift
    status=0
    env DIST="$dist" "$@" bash "$root/scripts/release/release.sh" "${release_options[@]}" \
        --build "$linux_build" --build "$windows_build" ${int_folder:+"$int_folder"} \
        >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# The program run as Windows runs it: run_with and native of lib.sh through Wine.
under_wine() {
    local wine_run=$kWineRun
    "$@"
}

fresh_game() {
    rm -rf "$work/games/$1"
    mkdir -p "$work/games"
    cp -r "$sample_game" "$work/games/$1"
    printf '%s' "$work/games/$1"
}

# Installs with PROGRAM into a fresh copy of the sample game: the note it prints names the
# contact of CTIMNE.txt, the run ends in Hotovo and leaves the sample's expected files.
installs() {
    local game
    game=$(fresh_game "$1")
    shift
    run_with "$@" --install "$(native "$game")"
    [ "$status" -eq 0 ] && grep -qF "na adresu $email" "$work/out" &&
        [ "$(tail -n1 "$work/out")" = Hotovo ] && same_files "$game" "$expected"
}

int_folder=
release "$work/dist"
if [ "$status" -ne 0 ]; then
    echo "release.sh failed ($status): $err" >&2
    exit 1
fi
dist=$work/dist
unpacked=$work/unpacked

# Names in an archive, sorted (folders end in /).
archive_names() {
    case $1 in
    *.zip) unzip -Z1 "$1" ;;
    *.tar.gz) tar -tzf "$1" ;;
    esac | LC_ALL=C sort
}

case_dist_files() {
    local listed
    listed=$(cd "$dist" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)
    [ "$listed" = "$(printf '%s\n' "$players.exe" "$players-linux" CTIMNE.txt \
        "$players-windows.zip" "$players-linux-x86_64.tar.gz" "$tools-windows.zip" \
        "$tools-linux.tar.gz" SHA256SUMS | LC_ALL=C sort)" ] || {
        echo "  dist holds: $listed" >&2
        return 1
    }
    (cd "$dist" && sha256sum --check --strict --quiet SHA256SUMS) || return 1
    # Everything but itself, once each.
    [ "$(cut -d' ' -f3- "$dist/SHA256SUMS" | LC_ALL=C sort)" = "$(grep -v SHA256SUMS <<<"$listed")" ]
}

# Each archive holds exactly these names, all under its one folder; unpacked, it makes that
# folder only.
case_archives() {
    local archive names top
    local players_int="$players/int/ $players/int/kontrola.sha256 $players/int/qorgen.int
        $players/int/sound.int $players/int/vorna.int $players/int/vornam.int"
    local -A contents=(
        ["$players-windows.zip"]="$players/ $players/CTIMNE.txt $players/instalator.exe
            $players_int $players/licence/"
        ["$players-linux-x86_64.tar.gz"]="$players/ $players/CTIMNE.txt $players/instalator
            $players/instalator.desktop $players/instalator.png $players/pridat-do-nabidky.sh
            $players_int $players/licence/"
        ["$tools-windows.zip"]="$tools/ $tools/vorna-int.exe $tools/licence/"
        ["$tools-linux.tar.gz"]="$tools/ $tools/vorna-int $tools/licence/"
    )
    local fits=0
    for archive in "${!contents[@]}"; do
        # What licence/ holds is case_licences'.
        names=$(archive_names "$dist/$archive" | grep -v '^[^/]*/licence/.')
        # shellcheck disable=SC2086  # the table's names are split on blanks
        if [ "$names" != "$(printf '%s\n' ${contents[$archive]} | LC_ALL=C sort)" ]; then
            echo "  $archive holds: $names" >&2
            fits=1
        fi
        # Unpacked all the same, for the cases that follow.
        mkdir -p "$unpacked/$archive"
        case $archive in
        *.zip) unzip -q "$dist/$archive" -d "$unpacked/$archive" ;;
        *.tar.gz) tar -C "$unpacked/$archive" -xzf "$dist/$archive" ;;
        esac
        top=$(ls -A "$unpacked/$archive")
        [ "$top" = "${contents[$archive]%%/*}" ] || fits=1
    done
    return "$fits"
}

# Both players' archives carry the given int folder, with checksums that verify it.
case_int_folders() {
    local archive name
    for archive in "$players-windows.zip" "$players-linux-x86_64.tar.gz"; do
        for name in "${kScripts[@]}"; do
            cmp -s "$unpacked/$archive/$players/int/$name" "$sample_int/$name" || return 1
        done
        (cd "$unpacked/$archive/$players/int" &&
            sha256sum --check --strict --quiet kontrola.sha256) || return 1
    done
}

# CTIMNE.txt, in each players' archive and beside the one-file installers in dist (both parts
# there): UTF-8 with one byte-order mark at its start (Notepad from XP on then shows the
# diacritics), Czech with diacritics, CR LF on every line, no template field left, and what the
# player of that system needs: the files to start, the uninstaller, the contact.
case_players_text() {
    local where text line lines
    local windows="$players.exe|$players-windows.zip|instalator.exe|cestina-zaloha\\odinstalovat.exe|– Windows"
    local linux="chmod +x $players-linux|$players-linux-x86_64.tar.gz|./instalator|cestina-zaloha/odinstalovat|pridat-do-nabidky.sh|– Linux"
    local -A needs=(
        ["$unpacked/$players-windows.zip/$players/CTIMNE.txt"]=$windows
        ["$unpacked/$players-linux-x86_64.tar.gz/$players/CTIMNE.txt"]=$linux
        ["$dist/CTIMNE.txt"]="$windows|$linux"
    )
    for text in "${!needs[@]}"; do
        where=${text#"$work/"}
        if [ "$(head -c3 "$text" | od -An -tx1 | tr -d ' ')" != efbbbf ] ||
            [ "$(LC_ALL=C grep -c $'\xEF\xBB\xBF' "$text")" -ne 1 ]; then
            echo "  $where: CTIMNE.txt does not start with the one byte-order mark" >&2
            return 1
        fi
        if ! iconv -f UTF-8 -t UTF-16 "$text" >/dev/null 2>&1; then
            echo "  $where: CTIMNE.txt is not UTF-8" >&2
            return 1
        fi
        grep -qF 'Čeština do hry Tessmir: Vorna' "$text" && grep -qF 'stiskněte' "$text" || {
            echo "  $where: CTIMNE.txt has no Czech with diacritics" >&2
            return 1
        }
        # Every line feed follows a carriage return, every carriage return precedes a line feed,
        # and the last line ends too.
        local feeds
        feeds=$(tr -cd '\n' <"$text" | wc -c)
        if [ "$feeds" -ne "$(grep -c $'\r$' "$text")" ] ||
            [ "$feeds" -ne "$(tr -cd '\r' <"$text" | wc -c)" ] ||
            [ "$(tail -c2 "$text" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
            echo "  $where: CTIMNE.txt has a line without CR LF" >&2
            return 1
        fi
        ! grep -q '@[A-Z]*@' "$text" || return 1
        IFS='|' read -ra lines <<<"${needs[$text]}|verze $version|na adresu $email"
        for line in "${lines[@]}"; do
            grep -qF -- "$line" "$text" || {
                echo "  $where: CTIMNE.txt does not name $line" >&2
                return 1
            }
        done
    done
    # Each archive's text is its system's part alone.
    ! grep -qF -- '– Linux' "$unpacked/$players-windows.zip/$players/CTIMNE.txt" &&
        ! grep -qF -- '– Windows' "$unpacked/$players-linux-x86_64.tar.gz/$players/CTIMNE.txt"
}

# Every program shipped has no symbols left (the builds' own have them), and the one-file
# installers are the stripped programs with the int folder packed on: the unpacked tool packs the
# unpacked program and int folder into the same bytes.
case_stripped_and_packed() {
    local program
    for program in "$unpacked/$players-linux-x86_64.tar.gz/$players/instalator" \
        "$unpacked/$tools-linux.tar.gz/$tools/vorna-int" "$dist/$players-linux"; do
        file "$program" | grep -q ', stripped' || {
            echo "  not stripped: $(file "$program")" >&2
            return 1
        }
    done
    for program in "$unpacked/$players-windows.zip/$players/instalator.exe" \
        "$unpacked/$tools-windows.zip/$tools/vorna-int.exe" "$dist/$players.exe"; do
        i686-w64-mingw32-nm "$program" 2>&1 | grep -q 'no symbols' || {
            echo "  not stripped: $program" >&2
            return 1
        }
    done
    local tool=$unpacked/$tools-linux.tar.gz/$tools/vorna-int
    local archive system
    for system in windows:"$players-windows.zip/$players/instalator.exe:$players.exe" \
        linux:"$players-linux-x86_64.tar.gz/$players/instalator:$players-linux"; do
        IFS=: read -r system archive program <<<"$system"
        run_with "$tool" pack "$(dirname "$unpacked/$archive")/int" --program "$unpacked/$archive" \
            -o "$work/repacked-$system"
        [ "$status" -eq 0 ] && cmp "$work/repacked-$system" "$dist/$program" || return 1
    done
}

case_linux_one_file() {
    [ "$(stat -c %a "$dist/$players-linux")" = 755 ] || return 1
    run_with "$dist/$players-linux" --help
    [ "$status" -eq 0 ] && grep -q "$kCarried" "$work/out" || return 1
    installs linux-one-file "$dist/$players-linux"
}

# The archive's installer reads the int folder beside it; the menu script is executable and the
# entry and icon are the build's.
case_linux_archive() {
    local folder=$unpacked/$players-linux-x86_64.tar.gz/$players
    [ -x "$folder/instalator" ] && [ -x "$folder/pridat-do-nabidky.sh" ] || return 1
    cmp -s "$folder/instalator.desktop" "$root/src/app/resources/instalator.desktop" &&
        cmp -s "$folder/pridat-do-nabidky.sh" "$root/src/app/resources/pridat-do-nabidky.sh" &&
        cmp -s "$folder/instalator.png" "$linux_build/bin/instalator.png" || return 1
    run_with "$folder/instalator" --help
    [ "$status" -eq 0 ] && grep -q "$kBeside" "$work/out" || return 1
    installs linux-archive "$folder/instalator"
}

case_windows_one_file() {
    under_wine run_with "$dist/$players.exe" --help
    [ "$status" -eq 0 ] && grep -q "$kCarried" "$work/out" || return 1
    under_wine installs windows-one-file "$dist/$players.exe"
}

# The translator's own kontrola.sha256 goes out as it is; one that does not fit the files beside
# it stops the release before anything is written.
case_given_checksums() {
    local int_folder=$work/int-given
    mkdir -p "$int_folder"
    cp "${kScripts[@]/#/$sample_int/}" "$int_folder/"
    (cd "$int_folder" && sha256sum sound.int qorgen.int vornam.int vorna.int >kontrola.sha256)
    release "$work/dist-given"
    [ "$status" -eq 0 ] || return 1
    unzip -p "$work/dist-given/$players-windows.zip" "$players/int/kontrola.sha256" |
        cmp -s - "$int_folder/kontrola.sha256" || return 1
    tar -xzOf "$work/dist-given/$players-linux-x86_64.tar.gz" "$players/int/kontrola.sha256" |
        cmp -s - "$int_folder/kontrola.sha256" || return 1

    printf 'changed\r\n' >>"$int_folder/vornam.int"
    release "$work/dist-unfit"
    [ "$status" -eq 1 ] && [[ $err == *"kontrola.sha256 does not fit"* ]] &&
        [ ! -e "$work/dist-unfit" ]
}

# A contact other than the one the programs were built with would make CTIMNE.txt disagree with
# the note: refused, nothing written.
case_other_contact() {
    release "$work/dist-other" VORNA_TRANSLATOR_EMAIL="not-$email"
    [ "$status" -eq 1 ] && [[ $err == *"not VORNA_TRANSLATOR_EMAIL=not-$email"* ]] &&
        [ ! -e "$work/dist-other" ]
}

# Paths are the caller's: run from a folder of its own, with the int folder, the builds and DIST
# given relative to it, the release finds them there and writes the same bytes.
case_relative_paths() {
    local from=$work/run-from
    mkdir -p "$from/here"
    ln -sfn "$sample_int" "$from/int"
    ln -sfn "$linux_build" "$from/linux"
    ln -sfn "$windows_build" "$from/windows"
    status=0
    (cd "$from/here" && env DIST=../dist bash "$root/scripts/release/release.sh" --sample \
        --build ../linux --build=../windows ../int) >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 0 ] || return 1
    local name
    for name in $(cd "$dist" && ls); do
        cmp "$dist/$name" "$from/dist/$name" || return 1
    done
}

# A build's programs and settings with a record of the commit of its own: FOLDER holds FROM's
# bin/ and CMakeCache.txt, and build-commit.txt says COMMIT and CHANGES (none without COMMIT).
fake_build() {
    local folder=$1 from=$2 commit=$3 changes=$4
    rm -rf "$folder"
    mkdir -p "$folder"
    ln -s "$from/bin" "$folder/bin"
    cp "$from/CMakeCache.txt" "$folder/"
    if [ -n "$commit" ]; then
        printf 'commit %s\nchanges %s\n' "$commit" "$changes" >"$folder/build-commit.txt"
    fi
}

# Each build records the checkout's commit and whether it had uncommitted changes; the release
# refuses builds of two commits, of a commit not the checkout's, of no recorded commit, and,
# unless for tests (--sample), built with uncommitted changes, before anything is written.
case_one_commit() {
    local head changes=none build
    head=$(git -C "$root" rev-parse HEAD)
    [ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] || changes=uncommitted
    for build in "$linux_build" "$windows_build"; do
        [ "$(cat "$build/build-commit.txt")" = "$(printf 'commit %s\nchanges %s' "$head" \
            "$changes")" ] || {
            echo "  $build/build-commit.txt: $(cat "$build/build-commit.txt")" >&2
            return 1
        }
    done
    # Without --sample, a checkout with uncommitted changes is refused for them first.
    local unsampled="was built with uncommitted changes: commit them"
    [ "$changes" = none ] || unsampled="the checkout $root has uncommitted changes: commit them"
    local other=0123456789abcdef0123456789abcdef01234567
    # The Linux build's record|the Windows build's record|options|what the refusal says. A record
    # is COMMIT:CHANGES, "real" the build's own, empty none at all.
    local -a cases=(
        "real|$other:none|--sample|the builds are of different commits: $head"
        "$other:none|$other:none|--sample|was built from commit $other, this checkout is at $head"
        "real||--sample|records no commit (build-commit.txt)"
        "real|$head:uncommitted||$unsampled"
    )
    local entry linux windows options says fits=0
    local real_linux=$linux_build real_windows=$windows_build
    local linux_build windows_build release_options
    for entry in "${cases[@]}"; do
        IFS='|' read -r linux windows options says <<<"$entry"
        linux_build=$real_linux
        windows_build=$real_windows
        # shellcheck disable=SC2206  # the options column is empty or one option
        release_options=($options)
        if [ "$linux" != real ]; then
            fake_build "$work/fake-linux" "$linux_build" "${linux%%:*}" "${linux#*:}"
            linux_build=$work/fake-linux
        fi
        fake_build "$work/fake-windows" "$windows_build" "${windows%%:*}" "${windows#*:}"
        windows_build=$work/fake-windows
        release "$work/dist-commit"
        if [ "$status" -ne 1 ] || [[ $err != *"$says"* ]] || [ -e "$work/dist-commit" ]; then
            echo "  $entry: $status, $err" >&2
            fits=1
        fi
    done
    [ "$fits" -eq 0 ] || return 1
    # For tests, builds with uncommitted changes make a release, which says so.
    linux_build=$real_linux
    release_options=(--sample)
    fake_build "$work/fake-windows" "$real_windows" "$head" uncommitted
    windows_build=$work/fake-windows
    release "$work/dist-commit"
    [ "$status" -eq 0 ] && grep -qxF "== note: $windows_build was built with uncommitted changes;\
 a release of the sample for tests only" <<<"$out"
}

# ---- What the release says it is: its int folder and contact, the same bytes from any build
# folder, the licences, the signature ----

# The example's contact or sample translation is refused unless --sample asks for them, before
# anything is written; the run says which int folder and contact it used.
case_sample_refused() {
    local release_options=()
    release "$work/dist-sample"
    [ "$status" -eq 1 ] && [[ $err == *"is the sample translation that the build makes"* ]] &&
        [ ! -e "$work/dist-sample" ] || return 1
    # A copy of the sample elsewhere is the sample too, and so is the newer sample.
    local int_folder=$work/int-copy
    mkdir -p "$int_folder"
    cp "$sample_int"/* "$int_folder/"
    release "$work/dist-sample"
    [ "$status" -eq 1 ] && [[ $err == *"$int_folder is the sample translation"* ]] || return 1
    int_folder=$linux_build/sample/int-v2
    release "$work/dist-sample"
    [ "$status" -eq 1 ] && [[ $err == *"is the sample translation"* ]] || return 1
    # A translator's own scripts with the example contact of these builds.
    int_folder=$work/int-own
    mkdir -p "$int_folder"
    local name
    for name in "${kScripts[@]}"; do
        { cat "$sample_int/$name"; printf 'vlastni\r\n'; } >"$int_folder/$name"
    done
    release "$work/dist-sample"
    [ "$status" -eq 1 ] && [[ $err == *"the builds name the example contact $email"* ]] &&
        [ ! -e "$work/dist-sample" ] || return 1
    # Asked for, the sample goes out, and the run names what it used.
    local release_options=(--sample)
    int_folder=
    release "$work/dist-sample"
    [ "$status" -eq 0 ] && grep -qxF "== int folder: $(realpath "$sample_int") (the sample)" \
        <<<"$out" && grep -qxF "== contact: $email" <<<"$out"
}

# The time of the release is the commit's: every archived file carries it, and the PE header
# of the shipped Windows programs (which strip writes); the builds' own carry none.
case_release_time() {
    local epoch stamp program header
    epoch=$(git -C "$root" log -1 --format=%ct)
    # As objdump -p shows it (ctime's form).
    time_stamp_of() {
        TZ=UTC i686-w64-mingw32-objdump -p "$1" | sed -n 's/^Time\/Date\t*//p'
    }
    for program in "$windows_build/bin/instalator.exe" "$windows_build/bin/vorna-int.exe"; do
        header=$(time_stamp_of "$program")
        [ "$header" = "Thu Jan  1 00:00:00 1970" ] || {
            echo "  $program: $header" >&2
            return 1
        }
    done
    stamp=$(date -u -d "@$epoch" '+%a %b %e %H:%M:%S %Y')
    for program in "$dist/$players.exe" "$unpacked/$tools-windows.zip/$tools/vorna-int.exe"; do
        header=$(time_stamp_of "$program")
        [ "$header" = "$stamp" ] || {
            echo "  $program: $header, not $stamp" >&2
            return 1
        }
    done
    # zip keeps even seconds, rounded up; tar owns everything to 0/0.
    local archive times
    for archive in "$players-windows.zip" "$tools-windows.zip"; do
        times=$(TZ=UTC unzip -Z -T "$dist/$archive" | awk '$1 ~ /^[-d]/ { print $7 }' | sort -u)
        [ "$times" = "$(date -u -d "@$(((epoch + 1) / 2 * 2))" '+%Y%m%d.%H%M%S')" ] || {
            echo "  the times in $archive: $times" >&2
            return 1
        }
    done
    for archive in "$players-linux-x86_64.tar.gz" "$tools-linux.tar.gz"; do
        times=$(TZ=UTC tar --full-time -tvzf "$dist/$archive" | awk '{ print $2, $4, $5 }' | sort -u)
        [ "$times" = "0/0 $(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')" ] || {
            echo "  the owners and times in $archive: $times" >&2
            return 1
        }
    done
}

# The same commit and int folder, built again in two other folders (under the scratch folder, at
# another depth, so that no path of the first builds can hide in the programs) and released
# again, give the same bytes of every file in dist. The second builds build only what ships,
# configured as the first.
cache_of() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}
case_reproducible() {
    local again=$work/again/build/elsewhere
    cmake -S "$root" -B "$again/linux" -G Ninja -DCMAKE_BUILD_TYPE="$(cache_of "$linux_build" \
        CMAKE_BUILD_TYPE)" -DVORNA_BUILD_GUI=ON -DVORNA_BUILD_TESTS=OFF \
        -DVORNA_TRANSLATOR_EMAIL="$email" >"$work/again.log" 2>&1 &&
        cmake --build "$again/linux" -j4 --target instalator vorna-int vorna_icon vorna_bundle \
            >>"$work/again.log" 2>&1 &&
        cmake -S "$root" -B "$again/windows" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
            -DCMAKE_BUILD_TYPE="$(cache_of "$windows_build" CMAKE_BUILD_TYPE)" \
            -DVORNA_BUILD_GUI=ON -DVORNA_BUILD_TESTS=OFF -DVORNA_TRANSLATOR_EMAIL="$email" \
            >>"$work/again.log" 2>&1 &&
        cmake --build "$again/windows" -j4 --target instalator vorna-int >>"$work/again.log" 2>&1 || {
        tail -n 20 "$work/again.log" >&2
        return 1
    }
    local linux_build=$again/linux windows_build=$again/windows int_folder=$sample_int
    release "$work/dist-again"
    [ "$status" -eq 0 ] || return 1
    local name differ=0
    for name in $(cd "$dist" && ls); do
        cmp "$dist/$name" "$work/dist-again/$name" || differ=1
    done
    [ "$(ls "$dist")" = "$(ls "$work/dist-again")" ] && [ "$differ" -eq 0 ]
}

# Each archive's licence/: the project's LICENSE, and for every package whose files its programs
# carry, Debian's copyright file as it is, named in LICENCES.txt with its installed version; the
# texts those refer to (GPL-3 with LGPL-3); where the sources are. A carried file of no package
# stops the collection.
case_licences() {
    local mingw="g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-i686-dev"
    local linux="libc6-dev libgcc-12-dev libstdc++-12-dev"
    # What the Linux bundle carries: its own list of Debian packages ("name:arch version").
    local bundled
    bundled=$(sed 's/:.*//' "$linux_build/bundle/folder/debian-packages.txt" | tr '\n' ' ')
    local -A needs=(
        ["$players-windows.zip/$players"]="$mingw libxxhash-dev"
        ["$tools-windows.zip/$tools"]="$mingw libcli11-dev libxxhash-dev"
        ["$players-linux-x86_64.tar.gz/$players"]="$linux qt6-base-dev libxxhash-dev $bundled"
        ["$tools-linux.tar.gz/$tools"]="$linux libcli11-dev libxxhash-dev"
    )
    local folder package version listed
    for folder in "${!needs[@]}"; do
        local licences=$unpacked/$folder/licence
        cmp -s "$licences/LICENSE" "$root/LICENSE" && [ -s "$licences/ZDROJE.txt" ] || return 1
        # shellcheck disable=SC2086  # the table's names are split on blanks
        listed=$(printf '%s\n' ${needs[$folder]} | LC_ALL=C sort -u)
        [ "$(cd "$licences" && ls ./*.copyright | sed 's|^\./||; s|\.copyright$||' | LC_ALL=C sort)" = "$listed" ] || {
            echo "  $folder/licence: $(ls "$licences")" >&2
            return 1
        }
        for package in $listed; do
            version=$(dpkg-query -W -f='${Version}\n' "$package" | head -n1)
            cmp -s "$licences/$package.copyright" "/usr/share/doc/$package/copyright" &&
                awk -F'\t' -v package="$package" -v version="$version" '
                    $1 == package && $2 == version && $6 == package ".copyright" { found = 1 }
                    END { exit !found }' "$licences/LICENCES.txt" || {
                echo "  $folder/licence: $package $version" >&2
                return 1
            }
        done
        if grep -q 'LGPL-3' "$licences"/*.copyright; then
            cmp -s "$licences/LGPL-3" /usr/share/common-licenses/LGPL-3 &&
                cmp -s "$licences/GPL-3" /usr/share/common-licenses/GPL-3 || return 1
        fi
    done
    grep -q '^qt6-base=' "$unpacked/$players-linux-x86_64.tar.gz/$players/licence/ZDROJE.txt" ||
        return 1
    printf '%s\n' /usr/include/CLI/CLI.hpp "$root/LICENSE" >"$work/carried"
    status=0
    (source "$root/scripts/lib/licences.sh" && collect_licences "$work/licences" "$work/carried") \
        2>"$work/err" || status=$?
    [ "$status" -eq 1 ] && grep -qF "$root/LICENSE belongs to no Debian package" "$work/err"
}

# With a certificate and key (made here), the Windows one file is signed at the commit's time:
# osslsigncode verifies it, a second signing run gives the same bytes, nothing else in dist
# changes but its checksum, and under Wine the signed file installs and leaves the program alone
# as its uninstaller, which restores the game. pack refuses a program already signed.
case_signed() {
    openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/sign.key" -out "$work/sign.pem" \
        -days 3650 -subj "/CN=Cestina Vorna test" >/dev/null 2>&1 || return 1
    local signing=(VORNA_SIGN_CERT="$work/sign.pem" VORNA_SIGN_KEY="$work/sign.key")
    local signed=$work/dist-signed/$players.exe
    release "$work/dist-signed" VORNA_SIGN_CERT="$work/sign.pem"
    [ "$status" -eq 1 ] && [[ $err == *"signing needs both VORNA_SIGN_CERT and VORNA_SIGN_KEY"* ]] &&
        [ ! -e "$work/dist-signed" ] || return 1
    release "$work/dist-signed" "${signing[@]}"
    [ "$status" -eq 0 ] && grep -qxF "== signed $players.exe with $work/sign.pem" <<<"$out" ||
        return 1
    osslsigncode verify -CAfile "$work/sign.pem" -in "$signed" >"$work/verify" 2>&1 || {
        cat "$work/verify" >&2
        return 1
    }
    local name
    for name in $(cd "$dist" && ls); do
        case $name in
        "$players.exe" | SHA256SUMS) ! cmp -s "$dist/$name" "$work/dist-signed/$name" ;;
        *) cmp "$dist/$name" "$work/dist-signed/$name" ;;
        esac || return 1
    done
    (cd "$work/dist-signed" && sha256sum --check --strict --quiet SHA256SUMS) || return 1
    release "$work/dist-signed-again" "${signing[@]}"
    [ "$status" -eq 0 ] && cmp "$signed" "$work/dist-signed-again/$players.exe" || return 1

    under_wine installs windows-signed "$signed" || return 1
    local game=$work/games/windows-signed
    # The signed file's bytes up to its payload: the program, whose header now names the
    # signature (past the copy's end) and the checksum that osslsigncode wrote.
    local plain=$unpacked/$players-windows.zip/$players/instalator.exe
    head -c "$(stat -c %s "$plain")" "$signed" | cmp - "$game/cestina-zaloha/odinstalovat.exe" &&
        ! cmp -s "$plain" "$game/cestina-zaloha/odinstalovat.exe" || return 1
    under_wine run_with "$game/cestina-zaloha/odinstalovat.exe" --restore "$(native "$game")"
    [ "$status" -eq 0 ] && same_files "$game" "$sample_game" || return 1

    osslsigncode sign -certs "$work/sign.pem" -key "$work/sign.key" \
        -in "$unpacked/$players-windows.zip/$players/instalator.exe" -out "$work/signed-plain.exe" \
        >/dev/null || return 1
    run_with "$unpacked/$tools-linux.tar.gz/$tools/vorna-int" pack "$sample_int" \
        --program "$work/signed-plain.exe" -o "$work/packed-after-signing.exe"
    [ "$status" -eq 1 ] && [[ $err == *"je podepsany"* ]] && [ ! -e "$work/packed-after-signing.exe" ]
}

check "dist holds the six files, CTIMNE.txt and SHA256SUMS, which verifies them" case_dist_files
check "each archive holds its one folder and exactly its files" case_archives
check "the players' archives carry the int folder with checksums that verify" case_int_folders
check "CTIMNE.txt in the archives and in dist: UTF-8 with BOM, CR LF, what to start, uninstall" \
    case_players_text
check "the programs are stripped, the one-file installers are them with the int folder" \
    case_stripped_and_packed
check "the Linux one-file installer: executable, carries the translation, installs" \
    case_linux_one_file
check "the Linux archive's installer installs from its int folder" case_linux_archive
check "the Windows one-file installer under Wine: carries the translation, installs" \
    case_windows_one_file
check "a translator's kontrola.sha256 ships as it is; one that does not fit stops the release" \
    case_given_checksums
check "a contact other than the builds' stops the release" case_other_contact
check "the int folder, the builds and DIST are taken from where the release is run" \
    case_relative_paths
check "the builds record their commit; other commits, none, or uncommitted changes stop it" \
    case_one_commit
check "the sample or the example contact stops the release unless asked for; it names both" \
    case_sample_refused
check "every archived file at the commit's time, owned by 0/0; the PE time stamps fixed" \
    case_release_time
check "each archive's licence folder: LICENSE, the carried packages' copyright files, versions" \
    case_licences
check "built again in other folders, the release is the same bytes" case_reproducible
check "signed: verifies, the same bytes again, installs under Wine; pack refuses a signed program" \
    case_signed
# The one Linux file on this machine and in Debian 11 and 13 roots (bundle_cases.sh).
run_bundle_cases
finish_cases
