// Whether a folder is a door's folder: one that holds at least one of the files the game, its
// kit or this tool keep there. Every command refuses any other folder unless told it is to
// start one, so that a mistyped --dir neither reports a sound folder nor scatters files there.
#pragma once

#include <string>
#include <vector>

namespace sysop {

// The names that mark the current directory as a door's folder.
std::vector<std::string> GameFileNames();
// Whether the current directory holds any of them, or a kept season.
bool HoldsGameFiles();

}  // namespace sysop
