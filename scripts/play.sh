#!/usr/bin/env bash
# Builds the door and starts a local call in this terminal, from the play/ folder (made fresh
# from data/ when it does not exist yet: configuration, DOOR.SYS and the help file).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target brawlton
if [ ! -d play ]; then
  mkdir play
  cp data/brawlton.cfg data/DOOR.SYS play/
  [ -f data/PLAYER.HLP ] && cp data/PLAYER.HLP play/
fi
cd play
exec ../build/brawlton brawlton.cfg
