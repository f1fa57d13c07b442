#!/bin/sh
# Starts Brawlton for one node of WWIV: the chain's Filename runs it with the
# instance number, as in "/opt/wwiv/chains/brawlton/brawlton.sh %N".
# The door runs in the folder this script lives in (the door's own folder, shared by all
# nodes), with the node's configuration file node<N>.cfg beside it, which names that node's
# drop file. BRAWLTON is the program's path; the default is where `cmake --install` puts it.
node=$1
case $node in
  '' | *[!0-9]*)
    echo "usage: $0 NODE" >&2
    exit 2
    ;;
esac
cd "$(dirname "$0")" || exit 2
# F5 opens a shell for the sysop (on the sysop's console only) when BRAWLTON_SHELL names one;
# it runs as the user the BBS runs doors as. Off unless this line is uncommented:
# BRAWLTON_SHELL=/bin/bash; export BRAWLTON_SHELL
exec "${BRAWLTON:-/usr/local/bin/brawlton}" "node$node.cfg"
