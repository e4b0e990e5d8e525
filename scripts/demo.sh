#!/usr/bin/env bash
# Runs the door on the demo node, in a copy of it under the build tree so that what the door
# writes (advertisements, the log) survives between runs.
set -euo pipefail
build=${1:-build}
node="$build/demo-node"
if [ ! -d "$node" ]; then
  mkdir -p "$node"
  cp -R examples/node/. "$node/"
fi
door="$(cd "$build" && pwd)/vekbbs"
cd "$node"
exec "$door" "${@:2}"
