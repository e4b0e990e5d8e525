#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# As root it uses apt-get; otherwise it names the missing packages and stops.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config make libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev libvterm-dev libtelnet-dev tmux telnet python3 clang
          libclang-rt-14-dev clang-format socat procps time libansilove-dev chromium
          fonts-dejavu-core dpkg-dev debhelper fakeroot lintian binutils)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "These Debian packages are needed: ${missing[*]}" >&2
  echo "Install them (sudo apt-get install ${missing[*]}) and run this again." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
