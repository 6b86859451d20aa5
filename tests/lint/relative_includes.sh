#!/usr/bin/env bash
# No file reaches into another layer's folder by a relative include: "../os/PosixPath.h" from
# src/install/ would compile (the includer's own folder is searched first) and take a header the
# layer keeps private (cmake/Layers.cmake). A layer folder is src/NAME/ or tools/NAME/, its rooms
# (src/install/steps/) included; a relative include that stays in the includer's own layer folder
# is fine, and so is one from a file outside the layers into a folder that is no layer.
#
#   tests/lint/relative_includes.sh [ROOT]    (default: this checkout)
#
# Prints each such include as FILE:LINE: ... and exits 1 when there is one.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

# The layer folder that PATH (relative to the root) lies in, or nothing.
layer_of() {
    case $1 in
    src/*/* | tools/*/*) cut -d/ -f1-2 <<<"$1" ;;
    esac
}

crossings=0
while IFS=: read -r file line include; do
    target=${include#*[\"<]}
    target=${target%%[\">]*}
    resolved=$(realpath -m --relative-to=. "$(dirname "$file")/$target")
    reached=$(layer_of "$resolved")
    if [ -n "$reached" ] && [ "$reached" != "$(layer_of "$file")" ]; then
        echo "$file:$line: includes $target, a header of $reached/, by a relative path:" \
            "include it by its bare name as a public header of that layer, or not at all"
        crossings=$((crossings + 1))
    fi
done < <(find src tools tests fuzz bench sample -type f \( -name '*.cpp' -o -name '*.h' \
    -o -name '*.c' -o -name '*.hpp' -o -name '*.cc' \) -print0 2>/dev/null | sort -z |
    xargs -0 -r grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*\.\./' || true)
[ "$crossings" -eq 0 ]
