#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage in a clean copy of the source tree.
#     scripts/package.sh OUT_DIR [dpkg-buildpackage options]
# The copy holds what git would commit (the tracked files and the new ones it does not ignore,
# as they stand now), never a build tree; the .deb and the build's other files land in
# OUT_DIR. DEB_BUILD_OPTIONS=nocheck leaves the tests out, which the build otherwise runs once.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: scripts/package.sh OUT_DIR [dpkg-buildpackage options]}
shift
mkdir -p "$out"
out=$(cd "$out" && pwd)
copy="$out/vekbbs"
rm -rf "$copy"
mkdir "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
     tar -c --null -T - -f -) | tar -x -C "$copy" -f -
else
  (cd "$source_dir" && tar -c --exclude='./build*' --exclude='./obj-*' --exclude=./debian/.debhelper \
     -f - .) | tar -x -C "$copy" -f -
fi
cd "$copy"
dpkg-buildpackage -us -uc -b "$@"
