#!/bin/sh
# Starts Brawlton for one node of Magicka: doors.ini's Command names this
# script, and Magicka runs it with the node number and the socket (unused here: in STDIO mode
# the caller's line is standard input and output).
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
