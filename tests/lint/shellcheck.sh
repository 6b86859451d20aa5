#!/usr/bin/env bash
# Runs shellcheck -x on every shell script of scripts/ and tests/ and on .ci/run, with the
# project's settings (.shellcheckrc: where sourced files are, and the checks left out, each with
# its reason). A check left out for one line says why on that line.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t scripts < <(git ls-files 'scripts/*.sh' 'tests/*.sh' .ci/run)
shellcheck -x "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"
