#!/usr/bin/env bash
# Builds the patch engine benchmark in build-bench and runs it; the table goes to stdout, the
# generated files to build-bench/work. Options are passed on (--reps N, --only realistic|large,
# --reference-reps N, --large-reference-reps N). Installs the compared tools when missing. Then
# the backup's benchmark (build-bench/work-backup): what the backup adds to an installation.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNA_BUILD_BENCH=ON \
    -DVORNA_BUILD_TESTS=OFF -DVORNA_BUILD_GUI=OFF >/dev/null
cmake --build build-bench -j 2 --target patch_bench progress_bar_cost backup_bench
bar_update_us=$(QT_QPA_PLATFORM=offscreen build-bench/bench/progress_bar_cost 2>/dev/null)
build-bench/bench/patch_bench --work build-bench/work --bar-update-us "$bar_update_us" "$@"
# What the backup adds to an installation (its own tables; --reps and --only are passed on).
backup_args=()
args=("$@")
for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    case "${args[i]}" in
        --reps | --only) backup_args+=("${args[i]}" "${args[i + 1]}") ;;
    esac
done
build-bench/bench/backup_bench --work build-bench/work-backup "${backup_args[@]}"
