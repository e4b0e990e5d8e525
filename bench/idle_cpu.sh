#!/usr/bin/env bash
# CPU of a door waiting at the menu with a connected caller: the built vekbbs on a node
# directory with a DOOR.SYS for COM1, the caller on a socket pair as --com1=fd:3, headless.
#   bench/idle_cpu.sh [VEKBBS] [SECONDS] [internal|fossil]
# Defaults: build-bench/vekbbs, 10 seconds, the internal driver.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
vekbbs="${1:-$here/../build-bench/vekbbs}"
exec python3 "$here/door_probe.py" idle "$vekbbs" "${2:-10}" "${3:-internal}"
