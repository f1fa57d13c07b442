// The sysop's status rows: pure formatting pieces exposed for tests.
#pragma once

#include <string>

namespace door {

// A number right-aligned in three columns; a wider one whole with "%" in front.
std::string ThreeColumns(int value);
// The "Times On=" figure: "12,345", "2,500", "123", "12", " 7 ".
std::string TimesOnText(int value);

}  // namespace door
