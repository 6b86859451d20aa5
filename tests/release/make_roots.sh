#!/usr/bin/env bash
# The Debian roots the release test tries the one Linux file in, made once each by debootstrap
# (--variant=minbase: no Qt, no X libraries, no fonts) from Debian's registry and kept in
# build/roots/SUITE; a root there already is left as it is. The work is the network's and the
# disk's, not the cores': scripts/test.sh fetches them while it builds.
#
#   tests/release/make_roots.sh SUITE...
#
# Needs root. Each suite's log is build/roots/SUITE.log; a suite that fails is named on standard
# error and the script exits 1 after trying the others.
set -euo pipefail
root=$(realpath "$(dirname "$0")/../..")
roots_dir=$root/build/roots
source "$root/scripts/lib/packages.sh"

make_root() {
    local suite=$1
    [ -d "$roots_dir/$suite/usr/bin" ] && return 0
    rm -rf "$roots_dir/$suite.tmp"
    debootstrap --variant=minbase "$suite" "$roots_dir/$suite.tmp" http://deb.debian.org/debian \
        >"$roots_dir/$suite.log" 2>&1 || {
        echo "make_roots.sh: debootstrap $suite failed: $(tail -n3 "$roots_dir/$suite.log")" >&2
        return 1
    }
    mv "$roots_dir/$suite.tmp" "$roots_dir/$suite"
}

ensure_packages "${ROOTS_PACKAGES[@]}"
mkdir -p "$roots_dir"
failed=0
for suite in "$@"; do
    make_root "$suite" || failed=1
done
exit "$failed"
