// The rules that choose a drop-file format by the end of the upper-cased path.
#include "door/getsys/drop_format.h"

#include <array>
#include <cstddef>

namespace door {

namespace {

struct ChoiceRule {
  enum class Test { kEndsWith, kEndContains };
  Test test;
  std::string_view text;
  std::size_t tail;  // how many characters at the end are looked at
  DropFormat format;
};

// Tested in this order; the first match wins.
constexpr std::array<ChoiceRule, 6> kChoiceRules = {{
    {ChoiceRule::Test::kEndsWith, "PCBOARD.SYS", 11, DropFormat::kPcboardSys},
    {ChoiceRule::Test::kEndsWith, "USERS.SYS", 9, DropFormat::kUsersSys},
    {ChoiceRule::Test::kEndsWith, "DOOR32.SYS", 10, DropFormat::kDoor32Sys},
    {ChoiceRule::Test::kEndsWith, "DOOR.SYS", 8, DropFormat::kDoorSys},
    {ChoiceRule::Test::kEndsWith, "CALLINFO.BBS", 12, DropFormat::kCallinfoBbs},
    {ChoiceRule::Test::kEndContains, "DORINFO", 12, DropFormat::kDorinfoDef},
}};

}  // namespace

DropFormat ChooseDropFile(std::string_view upper_path) {
  for (const ChoiceRule& rule : kChoiceRules) {
    std::string_view tail =
        upper_path.substr(upper_path.size() > rule.tail ? upper_path.size() - rule.tail : 0);
    bool match = rule.test == ChoiceRule::Test::kEndsWith ? tail == rule.text
                                                          : tail.find(rule.text) != tail.npos;
    if (match) return rule.format;
  }
  return DropFormat::kNone;
}

}  // namespace door
