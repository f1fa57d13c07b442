#!/usr/bin/env bash
# Builds the door and its benchmarks in build-bench (-DBRAWLTON_BENCH=ON) and runs door_bench:
# the real door on pseudo-terminals (idle CPU and wake-ups, key-to-echo latency, start to the
# ANSI query, whole calls, peak memory, 500 nodes at once), brawlton-server (key-to-echo over
# telnet and SSH, idle calls, logins a second), the league's hub import and member packet, and
# the roster, top-ten and simulated-call figures. It prints one Markdown table on stdout (progress on stderr) and
# takes about five minutes. Not part of the tests.
#
# Arguments go to door_bench, for example:
#   bash scripts/bench.sh --only=idle,echo     # some figures only (idle,echo,flood,start,calls,nodes,scale,server,web,league)
#   bash scripts/bench.sh --nodes=100 --park-seconds=30
#   bash scripts/bench.sh --only=scale-server  # the server with hundreds of players beside
#                                              # telnetd, socat, sshd and websocketd where
#                                              # installed (about 20 minutes; run only when named)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
# Google Benchmark, and strace for counting the door's looks at the carrier.
for package in libbenchmark-dev strace; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    if [ "$(id -u)" -eq 0 ]; then
      echo "Installing $package" >&2
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" </dev/null >/dev/null
    else
      echo "The benchmarks need the Debian package $package:" >&2
      echo "  sudo apt-get install $package" >&2
      exit 1
    fi
  fi
done
# The scale benchmark holds thousands of connections at once, on both of their ends: the soft
# limit of descriptors goes up to the hard one (a shell's default of 1024 is too few).
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAWLTON_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)" --target brawlton floor_door brawlton-server door_bench >&2
exec build-bench/door_bench "$@"
