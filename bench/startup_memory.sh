#!/usr/bin/env bash
# Start-up to the menu, in a local run (the sysop's terminal on a pty) and a remote one (the
# caller on a socket), and the resident memory of the door waiting there.
#   bench/startup_memory.sh [VEKBBS] [RUNS]    (defaults: build-bench/vekbbs, 5)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
vekbbs="${1:-$here/../build-bench/vekbbs}"
exec python3 "$here/door_probe.py" startup "$vekbbs" "${2:-5}"
