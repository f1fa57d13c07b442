#!/usr/bin/env bash
# Makes sure the Debian packages the build and the tests need are here. As root it installs
# what is missing with apt-get; otherwise it names the packages and stops. Then it installs
# the npm packages of package-lock.json (xterm.js for the server's web page, puppeteer-core
# for the browser tests) when node_modules/ is missing or older than the lock file.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libgmock-dev libvterm-dev libtelnet-dev tmux telnet groff-base
  systemd fail2ban clang-14 libclang-rt-14-dev valgrind libsodium-dev libsqlite3-dev libssh-dev openssh-client sshpass
  rsh-redone-client libboost-dev libwslay-dev libssl-dev chromium fonts-dejavu-core binkd)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
# Node.js may come from elsewhere than Debian; only a missing npm asks for Debian's.
command -v npm >/dev/null || missing+=(nodejs npm)

npm_packages() {
  cd "$(dirname "$0")/.."
  if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "Installing the npm packages of package-lock.json" >&2
    npm ci --no-audit --no-fund --loglevel=error </dev/null >&2
  fi
}
if [ ${#missing[@]} -eq 0 ]; then
  npm_packages
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq </dev/null
  apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
  npm_packages
else
  echo "Brawlton needs these Debian packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
