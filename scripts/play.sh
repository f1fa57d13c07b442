#!/usr/bin/env bash
# Builds the door and starts a local call in this terminal, from the play/ folder (made fresh
# from data/ when it does not exist yet: the configuration and the help file; the drop file is
# laid anew for every call, as a BBS does). It needs only what building needs (no test
# packages) and builds in build-play/, a tree of its own, so that it never reconfigures or
# rebuilds the tree of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DBRAWLTON_TESTS=OFF >/dev/null
cmake --build build-play -j"$(nproc)" --target brawlton
if [ ! -d play ]; then
  mkdir play
  cp data/brawlton.cfg data/PLAYER.HLP play/
fi
# A BBS writes a fresh drop file for every call: the bundled one, logged on now.
sed "44s/.*/$(date +%H:%M)\r/" data/DOOR.SYS >play/DOOR.SYS
cd play
exec ../build-play/brawlton brawlton.cfg
