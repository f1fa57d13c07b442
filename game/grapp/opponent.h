// The opponents and the hold table: constant data that the match plays by one set of rules.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace game {

inline constexpr int kHoldCount = 21;
inline constexpr int kQuitChoice = 22;

struct Hold {
  std::string_view menu_name;
  int base_points;
};
// Hold 1-21 at index 0-20.
const std::array<Hold, kHoldCount>& HoldTable();

// One outcome message: line 1 at row 20, column 4; line 2 (may be empty) centred on row 21.
// A message with an empty line 1 shows only line 2.
struct Message {
  std::string line1;
  std::string line2;
  bool operator==(const Message&) const = default;
};

struct Opponent {
  int draw_number = 0;
  std::string intro_heading;
  std::vector<std::string> art_lines;  // CP437, equal widths within one block
  int art_top_row = 0;
  std::string taunt;
  int taunt_row = 0;
  std::string banner_name;
  std::string card_name;
  std::string weight_line, height_line, age_line;
  std::array<int, 3> strengths{};  // hold numbers, card order
  std::array<std::string, 3> strength_labels;
  std::string comment;
  std::string message_name;
  std::array<Message, kHoldCount> success_messages;   // by hold 1-21 at index 0-20
  std::array<Message, kHoldCount> reversal_messages;  // by move 1-21 at index 0-20
  int score_column = 30;
};

// The six opponents, in draw order: element d-1 has draw_number d.
const std::array<Opponent, 6>& Opponents();
const Opponent& OpponentByDraw(int draw_number);

// 150 for one of the opponent's strengths, else the hold's base points; 0 for a number
// outside 1-21.
int HoldValue(const Opponent& opponent, int hold);

// The longest line 1 that BuildMessage makes (line 1 starts at column 4).
inline constexpr std::size_t kMessageWidth = 74;

// The rule that builds another opponent's message from the template one: the template as one
// text (line 1, one space, line 2), every "Animal" replaced by `name`; kept as one line when it
// has at most 74 characters, else broken at the last run of spaces whose text before it is at
// most 74 characters long. The run itself belongs to neither line, so line 1 never ends in
// spaces of the break and line 2 never starts with them.
Message BuildMessage(const Message& template_message, std::string_view name);

// The template message set, The ANIMAL's own texts, by hold (success) or move (reversal)
// number 1-21 at index 0-20. The other five opponents' sets are built from these.
const std::array<Message, kHoldCount>& TemplateSuccessMessages();
const std::array<Message, kHoldCount>& TemplateReversalMessages();

}  // namespace game
