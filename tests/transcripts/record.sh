#!/usr/bin/env bash
# Records every NAME.out again from NAME.in with the kivo of a build folder
# (default: build), as the tests run it: UTF-8, into a pipe, no Score.txt.
#   tests/transcripts/record.sh [build-folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kivo=$(realpath "${1:-build}/kivo")
for input in "$here"/*.in; do
  scratch=$(mktemp -d)
  (cd "$scratch" && env -i LC_ALL=C.UTF-8 "$kivo" <"$input" >"${input%.in}.out")
  rm -rf "$scratch"
  echo "recorded $(basename "${input%.in}.out")"
done
