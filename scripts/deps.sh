#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are here. As root it installs
# what is missing with apt-get; otherwise it names the packages and stops.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev libtelnet-dev tmux telnet groff-base
  clang-14 libclang-rt-14-dev valgrind libsodium-dev libsqlite3-dev libssh-dev openssh-client sshpass rsh-redone-client)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq </dev/null
  apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
else
  echo "Brawlton needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
