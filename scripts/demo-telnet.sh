#!/usr/bin/env bash
# Plays the BBS on a loopback port: a copy of the demo node under the build tree with a node
# configuration for each of eight nodes, and the launcher handing each telnet caller a node.
# Debian's telnet in a VT-style terminal does not home the cursor on a clear screen: --vt.
set -euo pipefail
build=${1:-build}
nodes=8
node="$build/telnet-node"
if [ ! -d "$node" ]; then
  mkdir -p "$node"
  cp -R examples/node/. "$node/"
  for n in $(seq 1 $nodes); do
    sed 's/^BBSTYPE LOCAL/BBSTYPE DOORSYS/; s/^; A local run.*/; A telnet caller through the launcher./' \
      examples/node/VEK.CTL > "$node/VEK$n.CTL"
  done
fi
echo "Call in with the line below; Ctrl-C here stops the launcher and every call."
echo "Watch and steer a call from another terminal with the attach line printed for it"
echo "($build/vekbbs --attach=NODE; --watch=NODE only watches; Ctrl-] detaches)."
exec "$build/vek_launcher" --door="$(cd "$build" && pwd)/vekbbs" --door-dir="$node" \
  --nodes=$nodes --door-arg=--vt "${@:2}"
