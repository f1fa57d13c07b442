// The league's figures, each a run of the real brawlton-sysop: the hub's import and table for
// many boards of many wrestlers, and one member's packet of a large roster.
#pragma once

#include "table.h"

namespace bench {

// `boards` members' packets of `wrestlers` each in the hub's inbound, taken by one
// `league import` that also makes the table and puts it in every member's folder: its time and
// peak memory.
void LeagueHubImport(Table& table, int boards, int wrestlers);
// A member's `league export` of a roster of `wrestlers` winners: its time and the packet's size.
void LeagueMemberPacket(Table& table, int wrestlers);

}  // namespace bench
