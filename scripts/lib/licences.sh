# shellcheck shell=bash
# The licences of what a release carries of other people's work, from Debian's own records: the
# package that installed each carried file (dpkg -S) and that package's copyright file. Sourced by
# scripts/release/release.sh.
#
#   collect_licences DEST_DIR LIST_FILE
#
# LIST_FILE names the carried files, one absolute path a line (blank lines and lines starting
# with # are skipped): libraries, objects and headers whose code went into a program, a plugin, a
# font. Into DEST_DIR go, for each package that owns one of them,
#   <package>.copyright   /usr/share/doc/<package>/copyright
# then the texts of /usr/share/common-licenses that those files refer to (Debian's copyright
# files name GPL-3, LGPL-2.1, ... by that path, which a player's system need not have), with
# GPL-3 whenever LGPL-3 is among them (the LGPL-3 is a set of permissions on top of the GPL-3),
# then
#   ZDROJE.txt            where the sources of these packages are (Debian's source packages),
#                         and for Qt that its LGPL-3 entitles to them
#   LICENCES.txt          one line per package: package, version, source package and version,
#                         the licences its copyright file names, the file
# Every line is written in a fixed order, so that the same packages give the same bytes. Stops
# with a message naming the file when a file belongs to no package or a package has no copyright
# file.

# The names under which dpkg may record PATH: as given, as the system resolves it, and its other
# name under Debian's merged /usr (dpkg keeps whichever name the package shipped:
# /lib/x86_64-linux-gnu/libc.so.6, not /usr/lib/...). One a line.
licences_names_of() {
    local path=$1 real candidate
    real=$(realpath -e "$path" 2>/dev/null) || real=$path
    for candidate in "$path" "$real"; do
        printf '%s\n' "$candidate"
        case $candidate in
        /usr/lib/* | /usr/lib32/* | /usr/lib64/* | /usr/bin/* | /usr/sbin/*)
            printf '%s\n' "${candidate#/usr}" ;;
        /lib/* | /lib32/* | /lib64/* | /bin/* | /sbin/*) printf '%s\n' "/usr$candidate" ;;
        esac
    done
}

# The licence names a DEP-5 copyright file gives ("License: LGPL-3 or GPL-2"), once each, joined
# by "; "; "-" for a file in another form.
licences_named_in() {
    local names
    # The name may follow the colon after spaces or a tab (libglvnd's copyright file has tabs).
    names=$(sed -n 's/^License:[[:blank:]]*\([^[:blank:]].*[^[:blank:]]\)[[:blank:]]*$/\1/p' "$1" |
        LC_ALL=C sort -u |
        paste -sd ';' - | sed 's/;/; /g')
    printf '%s\n' "${names:--}"
}

collect_licences() {
    local dest=$1 list=$2
    local file package doc name
    local -a carried=() names=()
    local -A owners=() packages=()
    mkdir -p "$dest"
    while IFS= read -r file || [ -n "$file" ]; do
        case $file in
        '' | '#'*) continue ;;
        esac
        [ -e "$file" ] || {
            echo "collect_licences: $file (in $list) does not exist" >&2
            return 1
        }
        carried+=("$file")
        mapfile -t -O "${#names[@]}" names < <(licences_names_of "$file")
    done <"$list"
    [ ${#carried[@]} -gt 0 ] || {
        echo "collect_licences: $list names no file" >&2
        return 1
    }
    # One dpkg -S for all (each call reads every package's file list): lines
    # "package[:arch][, package...]: path"; a diversion's lines start otherwise.
    while IFS=$'\t' read -r package name; do
        package=${package%%,*}
        owners[$name]=${package%%:*}
    done < <(dpkg-query -S "${names[@]}" 2>/dev/null | grep -v '^diversion by' |
        awk '{ at = index($0, ": "); if (at) print substr($0, 1, at - 1) "\t" substr($0, at + 2) }')
    for file in "${carried[@]}"; do
        package=
        while IFS= read -r name; do
            package=${owners[$name]:-}
            [ -z "$package" ] || break
        done < <(licences_names_of "$file")
        [ -n "$package" ] || {
            echo "collect_licences: $file belongs to no Debian package (dpkg -S)" >&2
            return 1
        }
        packages[$package]=1
    done

    local -a sorted
    mapfile -t sorted < <(printf '%s\n' "${!packages[@]}" | LC_ALL=C sort)
    local -A common=()
    for package in "${sorted[@]}"; do
        doc=/usr/share/doc/$package/copyright
        [ -f "$doc" ] || {
            echo "collect_licences: $package has no $doc" >&2
            return 1
        }
        cp -L "$doc" "$dest/$package.copyright"
        while IFS= read -r name; do
            if [ -f "/usr/share/common-licenses/$name" ]; then
                common[$name]=1
            fi
        done < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]' "$doc" |
            sed 's|.*/||')
        if grep -Eq 'LGPL-3|Lesser General Public License,? [Vv]ersion 3' "$doc"; then
            common[LGPL-3]=1
        fi
    done
    if [ -n "${common[LGPL-3]:-}" ]; then
        common[GPL-3]=1
    fi
    for name in $(printf '%s\n' "${!common[@]}" | LC_ALL=C sort); do
        cp -L "/usr/share/common-licenses/$name" "$dest/$name"
    done

    # Each package's version and source, from one dpkg-query (a package installed for two
    # architectures is listed twice, alike).
    local version source sourceVersion
    local -A versions=() sources=()
    while IFS=$'\t' read -r package version source sourceVersion; do
        versions[$package]=$version
        # ${source:Package} names the package itself when it was built from a source of its name.
        sources[$package]=${source:-$package}=${sourceVersion:-$version}
    done < <(dpkg-query -W -f='${Package}\t${Version}\t${source:Package}\t${source:Version}\n' \
        "${sorted[@]}")
    {
        echo "Cizi soucasti, ktere tyto programy nesou (z balicku Debianu), a jejich licence:"
        echo "balicek, jeho verze, zdrojovy balicek a jeho verze, licence, jak je jmenuje soubor"
        echo "copyright balicku, a ten soubor (zde vedle)."
        echo
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' balicek verze zdroj verze-zdroje licence soubor
        for package in "${sorted[@]}"; do
            printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$package" "${versions[$package]}" \
                "${sources[$package]%%=*}" "${sources[$package]#*=}" \
                "$(licences_named_in "$dest/$package.copyright")" "$package.copyright"
        done
        if [ ${#common[@]} -gt 0 ]; then
            echo
            echo "Texty licenci, na ktere soubory copyright odkazuji: $(printf '%s\n' \
                "${!common[@]}" | LC_ALL=C sort | paste -sd ' ' -)"
        fi
    } >"$dest/LICENCES.txt"

    {
        echo "Zdrojove kody soucasti z LICENCES.txt jsou zdrojove balicky Debianu v uvedenych"
        echo "verzich (sloupce zdroj a verze-zdroje), napriklad:"
        echo
        echo "    apt-get source ZDROJ=VERZE"
        echo "    https://snapshot.debian.org/package/ZDROJ/VERZE/"
        echo "    https://sources.debian.org/src/ZDROJ/VERZE/"
        echo
        for package in "${sorted[@]}"; do
            printf '%s\n' "${sources[$package]}"
        done | LC_ALL=C sort -u
        if printf '%s\n' "${sources[@]}" | grep -q '^qt6-'; then
            echo
            echo "Qt (zdrojove balicky qt6-*) je pod licenci LGPL-3, ktera stavi na GPL-3 (oba"
            echo "texty jsou zde): kdo dostal program s Qt, smi zadat jeho zdrojovy kod; jsou jim"
            echo "tyto zdrojove balicky."
        fi
    } >"$dest/ZDROJE.txt"
}
