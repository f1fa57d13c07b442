#!/usr/bin/env bash
# Makes sure the Debian and npm packages of one purpose are here:
#   deps.sh build   what building the programs and playing need (scripts/play.sh): the compiler,
#                   cmake and the libraries the programs link; xterm.js for the web page
#   deps.sh test    that and what the tests need besides (scripts/test.sh): the test
#                   frameworks, clang's sanitizers, valgrind, the telnet, SSH, rlogin and tmux
#                   clients, systemd's and fail2ban's checkers, clang-format, Chromium, binkd;
#                   puppeteer-core
# As root it installs what is missing with apt-get, after one line saying what and why;
# otherwise it names the packages and stops. With --dry-run it only says what it would install.
set -euo pipefail

dry_run=false
if [ "${1:-}" = --dry-run ]; then
  dry_run=true
  shift
fi
purpose=${1:-}

build_packages=(cmake g++ make pkg-config libtelnet-dev libsodium-dev libsqlite3-dev libssh-dev
  libboost-dev libwslay-dev libssl-dev)
test_packages=(libgtest-dev libgmock-dev libvterm-dev tmux telnet groff-base systemd fail2ban
  clang-14 libclang-rt-14-dev clang-format-14 valgrind openssh-client sshpass rsh-redone-client
  chromium fonts-dejavu-core binkd)
case "$purpose" in
  build)
    packages=("${build_packages[@]}")
    why="to build Brawlton and play it"
    ;;
  test)
    packages=("${build_packages[@]}" "${test_packages[@]}")
    why="to build Brawlton and run its tests (test frameworks, sanitizers, valgrind, network and terminal clients, Chromium)"
    ;;
  *)
    echo "usage: deps.sh [--dry-run] build|test" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
# Node.js may come from elsewhere than Debian; only a missing npm asks for Debian's.
command -v npm >/dev/null || missing+=(nodejs npm)

# The npm packages of package-lock.json: xterm.js always, puppeteer-core (a development
# dependency) for the tests only.
cd "$(dirname "$0")/.."
npm_wanted=node_modules/@xterm/xterm
npm_options=(--omit=dev)
if [ "$purpose" = test ]; then
  npm_wanted=node_modules/puppeteer-core
  npm_options=()
fi
npm_due=false
if [ ! -d "$npm_wanted" ] || [ ! -f node_modules/.package-lock.json ] ||
  [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm_due=true
fi
npm_packages() {
  $npm_due || return 0
  echo "Installing the npm packages of package-lock.json $why" >&2
  npm ci "${npm_options[@]}" --no-audit --no-fund --loglevel=error </dev/null >&2
}

if $dry_run; then
  npm_note=""
  if $npm_due; then npm_note=", and npm ci ${npm_options[*]}"; fi
  echo "Would install $why: ${missing[*]:-nothing from Debian}$npm_note"
  exit 0
fi
if [ ${#missing[@]} -eq 0 ]; then
  npm_packages
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing $why: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq </dev/null
  apt-get install -y -qq "${missing[@]}" </dev/null >/dev/null
  npm_packages
else
  echo "Brawlton needs these Debian packages $why: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
