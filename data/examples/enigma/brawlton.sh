#!/bin/sh
# Starts Brawlton for one node of ENiGMA 1/2: the menu entry runs it as
#   cmd: /home/enigma/doors/brawlton/brawlton.sh
#   args: [ "{node}", "{dropFilePath}" ]
# It writes the node's configuration file node<N>.cfg on the fly, naming the drop file ENiGMA
# wrote for this call, so any number of nodes works without a file made for each beforehand.
# The door runs in the folder this script lives in (the door's own folder, shared by all
# nodes). BRAWLTON is the program's path; the default is where `cmake --install` puts it.
node=$1
drop_file=$2
case $node in
  '' | *[!0-9]*)
    echo "usage: $0 NODE DROP-FILE" >&2
    exit 2
    ;;
esac
if [ -z "$drop_file" ]; then
  echo "usage: $0 NODE DROP-FILE" >&2
  exit 2
fi
cd "$(dirname "$0")" || exit 2

# The board's name and the sysop's first and last name, lines 2 to 4 of the configuration.
BBS_NAME="My Board"
SYSOP_FIRST=John
SYSOP_LAST=Sysop

# Written whole beside the old one and renamed over it: a call never reads half a file.
printf '%s\r\n%s\r\n%s\r\n%s\r\n' "$drop_file" "$BBS_NAME" "$SYSOP_FIRST" "$SYSOP_LAST" \
  > "node$node.cfg.$$" || exit 2
mv -f "node$node.cfg.$$" "node$node.cfg" || exit 2

# ENiGMA hands its door its own whole environment: its locale (so that a failure to start
# would reach a CP437 caller in UTF-8) and any BRAWLTON_ variable ENiGMA was started with.
# None of it is the door's: the door starts without them, and only what is set below counts.
unset LANG LC_ALL LC_CTYPE BRAWLTON_CONSOLE BRAWLTON_SHELL BRAWLTON_LINE
# F5 opens a shell for the sysop (on the sysop's console only) when BRAWLTON_SHELL names one;
# it runs as the user ENiGMA runs as. Off unless these lines are uncommented:
# BRAWLTON_SHELL=/bin/bash; export BRAWLTON_SHELL
# BRAWLTON_CONSOLE=/dev/pts/7; export BRAWLTON_CONSOLE
exec "${BRAWLTON:-/usr/local/bin/brawlton}" "node$node.cfg"
