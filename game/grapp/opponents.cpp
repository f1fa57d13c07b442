// The six opponents and the hold table: the constant data of the match. Every record is the
// same plain data that PlayMatch plays by one set of rules; only the texts, the three strength
// holds and the column of the score line differ. The ANIMAL's messages are the template set
// (animal_messages.cpp); the other five opponents' messages are built from it by BuildMessage,
// and the messages where an opponent has words of its own (his strength remarks above all) or
// breaks its lines elsewhere are laid over the built ones as explicit overrides.
#include <cstddef>
#include <initializer_list>
#include <string>

#include "game/grapp/opponent.h"
#include "game/lifting1/art.h"

namespace game {

namespace {

constexpr std::string_view kTemplateName = "Animal";

enum class Kind { kSuccess, kReversal };

// One message that an opponent words or breaks in its own way.
struct MessageOverride {
  Kind kind;
  int number;  // hold (success) or move (reversal), 1-21
  Message message;
};

// Fills both message sets of `o` by the rule from the template set, then lays the opponent's own
// messages over them.
void ApplyRule(Opponent& o, std::initializer_list<MessageOverride> overrides) {
  for (std::size_t i = 0; i < kHoldCount; ++i) {
    o.success_messages[i] = BuildMessage(TemplateSuccessMessages()[i], o.message_name);
    o.reversal_messages[i] = BuildMessage(TemplateReversalMessages()[i], o.message_name);
  }
  for (const MessageOverride& entry : overrides) {
    auto& set = entry.kind == Kind::kSuccess ? o.success_messages : o.reversal_messages;
    set.at(static_cast<std::size_t>(entry.number - 1)) = entry.message;
  }
}

Opponent HairyLarry() {
  Opponent o;
  o.draw_number = 1;
  o.intro_heading = "OH NO! It's...";
  o.art_lines = Cp437ArtLines({
      "╥    ╥  ╓─────╖  ─╥─  ╓─────╖  ╥     ╥",
      "║    ║  ║     ║   ║   ║     ║  ╙╖   ╓╜",
      "╟────╢  ╟─────╢   ║   ╟───╥─╜   ╙─╥─╜ ",
      "║    ║  ║     ║   ║   ║   ╙╖      ║   ",
      "╨    ╨  ╨     ╨  ─╨─  ╨    ╨      ╨   ",
      "╥      ╓─────╖  ╓─────╖  ╓─────╖  ╥     ╥",
      "║      ║     ║  ║     ║  ║     ║  ╙╖   ╓╜",
      "║      ╟─────╢  ╟───╥─╜  ╟───╥─╜   ╙─╥─╜ ",
      "║      ║     ║  ║   ╙╖   ║   ╙╖      ║   ",
      "╙────  ╨     ╨  ╨    ╨   ╨    ╨      ╨   ",
  });
  o.art_top_row = 10;
  o.taunt = "I'm gonna sweat all over you!!!";
  o.taunt_row = 22;
  o.banner_name = "Hairy Larry!";
  o.card_name = "Hairy Larry";
  o.weight_line = "Weight: 250";
  o.height_line = "Height: 6'1";
  o.age_line = "Age: 39";
  o.strengths = {1, 19, 13};
  o.strength_labels = {"Atomic Knee Drop", "Head Butt", "Flying Elbow"};
  o.comment = "Comment from Hairy Larry:  I'm going to blow your tail end off!!";
  o.message_name = "Hairy Larry";
  o.score_column = 30;
  ApplyRule(
      o,
      {
          {Kind::kSuccess,
           1,
           {"You broke Hairy Larry's tailbone with that one!!!  That's his strength!!", ""}},
          {Kind::kSuccess, 4, {"You almost took Hairy Larry's head off with that one!", ""}},
          {Kind::kSuccess,
           6,
           {"You slap a HEAD LOCK on Hairy Larry and see his brains coming out!!!", ""}},
          {Kind::kSuccess,
           12,
           {"You tried to SPLASH a big guy like Hairy Larry?  You get points just for", "guts!!"}},
          {Kind::kSuccess,
           13,
           {"Your FLYING ELBOW catches Hairy Larry right in the mouth.  Please help him",
            "pick up his teeth!!  That's his strength!!!"}},
          {Kind::kSuccess,
           17,
           {"You HIT Hairy Larry WITH A METAL CHAIR, cause you couldn't find a recliner!", ""}},
          {Kind::kSuccess,
           19,
           {"Your hard head cracks Hairy Larry's scull!!  That's HIS STRENGTH!!", ""}},
          {Kind::kSuccess,
           21,
           {"Only a vicious wrestler like you would RAM Hairy Larry'S HEAD INTO THE",
            "RINGPOST.  Blood everywhere!"}},
          {Kind::kReversal,
           3,
           {"Hairy Larry's got you in a SLEEPER HOLD!  You're fading, fading...",
            "You get up and break free!!"}},
          {Kind::kReversal,
           12,
           {"Look out...Here it comes...SPLASH!!!  You just got hit like a tidal wave!", ""}},
          {Kind::kReversal,
           13,
           {"Hairy Larry is on the top rope.  Hairy Larry jumps off and, oh no!  A",
            "flying elbow to your skull!!"}},
          {Kind::kReversal,
           15,
           {"Hairy Larry reverses you and RAMS YOUR already aching HEAD into the", "turnbuckle!!"}},
      });
  return o;
}

Opponent TheCrucifier() {
  Opponent o;
  o.draw_number = 2;
  o.intro_heading = "OH NO!! It's the...";
  o.art_lines = Cp437ArtLines({
      "╓────╖  ╓────╖  ╥    ╥  ╓────╖  ─╥─  ╓────  ─╥─  ╓────  ╓────╖",
      "║    ╨  ║    ║  ║    ║  ║    ╨   ║   ║       ║   ║      ║    ║",
      "║       ╟──╥─╜  ║    ║  ║        ║   ╟───    ║   ╟───   ╟──╥─╜",
      "║    ╥  ║  ╙╖   ║    ║  ║    ╥   ║   ║       ║   ║      ║  ╙╖ ",
      "╙────╜  ╨   ╨   ╙────╜  ╙────╜  ─╨─  ╨      ─╨─  ╙────  ╨   ╨ ",
  });
  o.art_top_row = 9;
  o.taunt = "They won't know who you are when I'm done with you!!!";
  o.taunt_row = 18;
  o.banner_name = "The Crucifier!";
  o.card_name = "The Crucifier";
  o.weight_line = "Weight: 325";
  o.height_line = "Height: 6'7";
  o.age_line = "Age: 27";
  o.strengths = {3, 20, 2};
  o.strength_labels = {"Sleeper Hold", "Chop", "Super Slam"};
  o.comment = "Comment from The Crucifier:  I'm going to put you in La la land!!";
  o.message_name = "The Crucifier";
  o.score_column = 30;
  ApplyRule(
      o, {
             {Kind::kSuccess,
              2,
              {"The Crucifier is seeing stars from your SUPER SLAM! That's his strength!!", ""}},
             {Kind::kSuccess,
              3,
              {"Your SLEEPER HOLD almost puts him into la la land!  He grabs the top rope,",
               "so you let go!  That's his strength!!!"}},
             {Kind::kSuccess, 4, {"You almost took The Crucifier's head off with that one!", ""}},
             {Kind::kSuccess,
              6,
              {"You slap a HEAD LOCK on The Crucifier and see his brains coming out!!", ""}},
             {Kind::kSuccess,
              12,
              {"You tried to SPLASH a big guy like The Crucifier?  You get points just for",
               "guts!!"}},
             {Kind::kSuccess,
              20,
              {"Your CHOP was heard all over the arena!!  That's his strength!!!", ""}},
             {Kind::kSuccess,
              21,
              {"Only a vicious wrestler like you would RAM The Crucifier'S HEAD INTO THE",
               "RINGPOST.   Blood everywhere!"}},
             {Kind::kReversal, 2, {"Oh no!!  The Crucifier SUPER SLAMMED you instead!!", ""}},
             {Kind::kReversal,
              3,
              {"The Crucifier's got you in a SLEEPER HOLD!  You're fading, fading... You",
               "get up and break free!!!"}},
             {Kind::kReversal,
              4,
              {"The Crucifier hit's you with a CLOTHES LINE and about takes your head", "off!"}},
             {Kind::kReversal,
              9,
              {"You can't see 'cause The Crucifier just RAKED YOUR EYES!!  Thanks",
               "fighting dirty!!"}},
             {Kind::kReversal,
              11,
              {"The Crucifier reverses you, turns you up-side-down, and PILE DRIVES you!!", ""}},
             {Kind::kReversal,
              12,
              {"Look out...Here it comes...SPLASH!!!  You just got hit like a tidal wave!", ""}},
             {Kind::kReversal,
              13,
              {"The Crucifier is on the top rope.  The Crucifier jumps off and, oh no!",
               "A flying elbow to your skull!"}},
             {Kind::kReversal,
              15,
              {"The Crucifier reverses you and RAMS YOUR already aching HEAD into the",
               "turnbuckle!"}},
             {Kind::kReversal,
              18,
              {"Did you think you could do that to The Crucifier?  He grabs your arms",
               "and gives you a FULL NELSON!"}},
         });
  return o;
}

Opponent TheApeman() {
  Opponent o;
  o.draw_number = 3;
  o.intro_heading = "OH NO!!!  It's the";
  o.art_lines = Cp437ArtLines({
      "╓──────╖  ╓──────╖  ╓──────  ╓╖     ╓╖  ╓──────╖  ╓╖     ╥",
      "║      ║  ║      ║  ║        ║╙╖   ╓╜║  ║      ║  ║╙─╖   ║",
      "╟──────╢  ╟──────╜  ╟────    ║ ╙╖ ╓╜ ║  ╟──────╢  ║  ╙╖  ║",
      "║      ║  ║         ║        ║  ╙─╜  ║  ║      ║  ║   ╙─╖║",
      "╨      ╨  ╨         ╙──────  ╨       ╨  ╨      ╨  ╨     ╙╜",
  });
  o.art_top_row = 9;
  o.taunt = "I'm gonna peel you like a banana!!!";
  o.taunt_row = 18;
  o.banner_name = "The APEMAN!";
  o.card_name = "The APEMAN";
  o.weight_line = "Weight: 275";
  o.height_line = "Height: 6'1";
  o.age_line = "Age: 25";
  o.strengths = {7, 11, 20};
  o.strength_labels = {"Camel Clutch", "Pile Driver", "Chop"};
  o.comment = "Comment from APEMAN:  I'm going to drive you through the ring!!!";
  o.message_name = "APEMAN";
  o.score_column = 35;
  ApplyRule(
      o, {
             {Kind::kSuccess, 4, {"You almost took APEMAN's head off with that one!", ""}},
             {Kind::kSuccess, 6, {"You slap a HEAD LOCK on APEMAN !!!", ""}},
             {Kind::kSuccess,
              7,
              {"Your CAMEL CLUTCH almost breaks his back, but he puts his leg on the",
               "bottom rope.  The CAMEL CLUTCH is his strength!!"}},
             {Kind::kSuccess,
              11,
              {"Your PILE DRIVER sends APEMAN through the bottom of the ring!!  That's his",
               "strength!!"}},
             {Kind::kSuccess,
              12,
              {"You tried to SPLASH a big guy like APEMAN?  You get points just for guts!!", ""}},
             {Kind::kSuccess,
              20,
              {"Your CHOP was heard all over the arena!!  That's his strength!!", ""}},
             {Kind::kSuccess,
              21,
              {"Only a vicious wrestler like you would RAM APEMAN'S HEAD INTO THE RINGPOST.",
               "Blood everywhere!"}},
         });
  return o;
}

Opponent TheAnimal() {
  Opponent o;
  o.draw_number = 4;
  o.intro_heading = "OH NO!!  It's the:";
  o.art_lines = Cp437ArtLines({
      "╓─────╖  ╓╖    ╥  ──╥──  ╓╖     ╓╖  ╓─────╖  ╥      ",
      "║     ║  ║╙╖   ║    ║    ║╙╖   ╓╜║  ║     ║  ║      ",
      "╟─────╢  ║ ╙╖  ║    ║    ║ ╙╖ ╓╜ ║  ╟─────╢  ║      ",
      "║     ║  ║  ╙╖ ║    ║    ║  ╙─╜  ║  ║     ║  ║      ",
      "╨     ╨  ╨   ╙─╜  ──╨──  ╨       ╨  ╨     ╨  ╙──────",
  });
  o.art_top_row = 10;
  o.taunt = "I'm gonna eat you alive!!!";
  o.taunt_row = 18;
  o.banner_name = "The ANIMAL!";
  o.card_name = "The Animal";
  o.weight_line = "Weight: 350";
  o.height_line = "Height: 6'5";
  o.age_line = "Age: 35";
  o.strengths = {4, 12, 6};
  o.strength_labels = {"Clothes Line", "Splash", "Head Lock"};
  o.comment = "Comment from Animal:  I'm going to sqeeze your brains out!!";
  o.message_name = "Animal";
  o.score_column = 30;
  o.success_messages = TemplateSuccessMessages();
  o.reversal_messages = TemplateReversalMessages();
  return o;
}

Opponent MrBeautiful() {
  Opponent o;
  o.draw_number = 5;
  o.intro_heading = "OH NO!!!  It's... ";
  o.art_lines = Cp437ArtLines({
      "╓╖   ╓╖  ╓─────╖",
      "║╙╖ ╓╜║  ║     ║",
      "║ ╙─╜ ║  ╟───╥─╜",
      "║     ║  ║   ╙╖ ",
      "╨     ╨  ╨    ╨ ",
      "╓────╖   ╓──────  ╓─────╖  ╥     ╥  ───╥───  ─╥─  ╓─────  ╥     ╥  ╥      ",
      "║    ║   ║        ║     ║  ║     ║     ║      ║   ║       ║     ║  ║      ",
      "╟────╨╖  ╟────    ╟─────╢  ║     ║     ║      ║   ╟────   ║     ║  ║      ",
      "║     ║  ║        ║     ║  ║     ║     ║      ║   ║       ║     ║  ║      ",
      "╙─────╜  ╙──────  ╨     ╨  ╙─────╜     ╨     ─╨─  ╨       ╙─────╜  ╙──────",
  });
  o.art_top_row = 9;
  o.taunt = "No wrestler is more beautiful than I!!!";
  o.taunt_row = 22;
  o.banner_name = "Mr. Beautiful!";
  o.card_name = "Mr. Beautiful";
  o.weight_line = "Weight: 225";
  o.height_line = "Height: 6'0";
  o.age_line = "Age: 30";
  o.strengths = {5, 12, 2};
  o.strength_labels = {"Drop Kick", "Splash", "Super Slam"};
  o.comment = "Comment from Mr. Beautiful:  You're going to get hit with a tidal wave!!!";
  o.message_name = "Mr. Beautiful";
  o.score_column = 30;
  ApplyRule(
      o, {
             {Kind::kSuccess,
              2,
              {"Mr. Beautiful is seeing stars from your SUPER SLAM! That's HIS STRENGTH!!", ""}},
             {Kind::kSuccess, 4, {"You almost took Mr. Beautiful's head off with that one!", ""}},
             {Kind::kSuccess,
              5,
              {"Your DROP KICK thows him out of the ring!!  That's HIS STRENGTH!", ""}},
             {Kind::kSuccess, 6, {"You slap a HEAD LOCK on Mr. Beautiful!", ""}},
             {Kind::kSuccess,
              12,
              {"You tried to SPLASH a big guy like Mr. Beautiful?  That's HIS STRENGTH!!", ""}},
             {Kind::kSuccess,
              13,
              {"Your FLYING ELBOW catches Mr. Beautiful right in the mouth.  Please help",
               "him pick his teeth!!"}},
             {Kind::kSuccess,
              21,
              {"Only a vicious wrestler like you would RAM Mr. Beautiful'S HEAD INTO THE",
               "RINGPOST.  Blood everywhere!"}},
             {Kind::kReversal,
              4,
              {"Mr. Beautiful hit's you with a CLOTHES LINE and about takes your head", "off!"}},
             {Kind::kReversal,
              12,
              {"Look out...Here it comes....SPLASH!!!  You just got hit like a tidal", "wave!"}},
             {Kind::kReversal,
              13,
              {"Mr. Beautiful is on the top rope.  Mr. Beautiful jumps off and, oh no!",
               "A flying elbow to your skull!"}},
             {Kind::kReversal,
              15,
              {"Mr. Beautiful reverses you and RAMS YOUR already aching HEAD into the",
               "turnbuckle!"}},
             {Kind::kReversal,
              21,
              {"Mr. Beautiful RAMS YOUR HEAD INTO THE RING POST!  Ouch!!!  You see stars!!", ""}},
         });
  return o;
}

Opponent TheDestroyer() {
  Opponent o;
  o.draw_number = 6;
  o.intro_heading = "OH NO!!  It's the...";
  o.art_lines = Cp437ArtLines({
      "╓─╖  ╓─── ╓─── ──╥── ╓──╖ ╓───╖ ╥   ╥ ╓─── ╓──╖",
      "║ ╙╖ ╟──  ╙──╖   ║   ╟─╥╜ ║   ║ ╙─╥─╜ ╟──  ╟─╥╜",
      "╙──╜ ╙─── ───╜   ╨   ╨ ╙─ ╙───╜   ╨   ╙─── ╨ ╙─",
  });
  o.art_top_row = 10;
  o.taunt = "Destroy is a light word for what I'm going to do to you!!!";
  o.taunt_row = 17;
  o.banner_name = "The Destroyer!";
  o.card_name = "The Destroyer";
  o.weight_line = "Weight: 450";
  o.height_line = "Height: 7'1";
  o.age_line = "Age: 30";
  o.strengths = {1, 16, 3};
  o.strength_labels = {"Atomic Knee Drop", "Throwing Opponent out of Ring", "Sleeper Hold"};
  o.comment = "Comment from The Destroyer:  I'm going to put you to sleep!!!";
  o.message_name = "The Destroyer";
  o.score_column = 35;
  ApplyRule(
      o, {
             {Kind::kSuccess,
              1,
              {"", "You broke The Destroyer's tailbone with that one! That's his strength!!"}},
             {Kind::kSuccess,
              3,
              {"Your SLEEPER HOLD almost puts him into la la land!  He grabs the top rope,",
               "so you let go!  That's his strength!!!"}},
             {Kind::kSuccess, 4, {"You almost took The Destroyer's head off with that one!", ""}},
             {Kind::kSuccess, 5, {"Your DROP KICK thows him out of the ring!!", ""}},
             {Kind::kSuccess,
              6,
              {"You slap a HEAD LOCK on The Destroyer and squeeze his brains out!!", ""}},
             {Kind::kSuccess,
              8,
              {"You slap a FIGURE 4 LEG LOCK on him, but he greased his legs before the",
               "match, so he gets out."}},
             {Kind::kSuccess,
              12,
              {"You tried to SPLASH a big guy like The Destroyer?  You get points just",
               "for guts!!"}},
             {Kind::kSuccess,
              16,
              {"You THROW The Destroyer OUT OF THE RING (WHAT STRENGTH!)!  Catch your",
               "breath now.  That's his strength!!!"}},
             {Kind::kSuccess,
              21,
              {"Only a vicious wrestler like you would RAM The Destroyer'S HEAD INTO THE",
               "RINGPOST.  Blood everywhere!"}},
             {Kind::kReversal,
              4,
              {"The Destroyer hits you with a CLOTHES LINE and about takes your head off!", ""}},
             {Kind::kReversal,
              11,
              {"The Destroyer reverses you, turns you up-side-down, and PILE DRIVES you!!", ""}},
             {Kind::kReversal,
              12,
              {"Look out...Here it comes...SPLASH!!!  You just got hit like a tidal wave!", ""}},
             {Kind::kReversal,
              13,
              {"The Destroyer is on the top rope.  The Destroyer jumps off and, oh no! ",
               "A flying elbow to your skull!"}},
             {Kind::kReversal,
              15,
              {"The Destroyer reverses you and RAMS YOUR already aching HEAD into the",
               "turnbuckle! "}},
             {Kind::kReversal,
              21,
              {"The Destroyer RAMS YOUR HEAD INTO THE RING POST!  Ouch!!  You see stars!!", ""}},
         });
  return o;
}

}  // namespace

const std::array<Hold, kHoldCount>& HoldTable() {
  static constexpr std::array<Hold, kHoldCount> holds = {{
      {"Atomic Knee Drop", 25},            // 1
      {"Super Slam", 50},                  // 2
      {"Sleeper Hold", 50},                // 3
      {"Clothes Line", 25},                // 4
      {"Drop Kick", 50},                   // 5
      {"Head Lock", 25},                   // 6
      {"Camel Clutch", 50},                // 7
      {"Figure 4 Leg Lock", 50},           // 8
      {"Rake the Eyes", 25},               // 9
      {"Rake the Back", 25},               // 10
      {"Pile Driver", 100},                // 11
      {"Splash", 50},                      // 12
      {"Flying Elbow", 50},                // 13
      {"Kick Leg", 25},                    // 14
      {"Shove Head into Turnbuckle", 25},  // 15
      {"Throw Him out of the ring", 25},   // 16
      {"Hit Opponent with a Chair", 50},   // 17
      {"Full Nelson", 25},                 // 18
      {"Head Butt", 25},                   // 19
      {"Chop", 25},                        // 20
      {"Ram Head into Ring Post", 50},     // 21
  }};
  return holds;
}

Message BuildMessage(const Message& template_message, std::string_view name) {
  std::string joined = template_message.line1;
  if (!template_message.line2.empty()) {
    if (!joined.empty()) joined += ' ';
    joined += template_message.line2;
  }
  std::string text;
  for (std::size_t pos = 0; pos < joined.size();) {
    if (joined.compare(pos, kTemplateName.size(), kTemplateName) == 0) {
      text += name;
      pos += kTemplateName.size();
    } else {
      text += joined[pos++];
    }
  }
  if (text.size() <= kMessageWidth) return {text, ""};

  // The last run of spaces with at most kMessageWidth characters before it; a run at the very
  // start or end of the text would leave a line empty and does not count.
  std::size_t break_start = std::string::npos;
  std::size_t break_end = std::string::npos;
  for (std::size_t pos = 0; pos < text.size() && pos <= kMessageWidth;) {
    if (text[pos] != ' ') {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && text[end] == ' ') ++end;
    if (pos > 0 && end < text.size()) {
      break_start = pos;
      break_end = end;
    }
    pos = end;
  }
  // A first word longer than a line: cut it at the width.
  if (break_start == std::string::npos) {
    return {text.substr(0, kMessageWidth), text.substr(kMessageWidth)};
  }
  return {text.substr(0, break_start), text.substr(break_end)};
}

const std::array<Opponent, 6>& Opponents() {
  static const std::array<Opponent, 6> opponents = {
      HairyLarry(), TheCrucifier(), TheApeman(), TheAnimal(), MrBeautiful(), TheDestroyer(),
  };
  return opponents;
}

const Opponent& OpponentByDraw(int draw_number) {
  return Opponents().at(static_cast<std::size_t>(draw_number - 1));
}

int HoldValue(const Opponent& opponent, int hold) {
  if (hold < 1 || hold > kHoldCount) return 0;
  for (int strength : opponent.strengths) {
    if (strength == hold) return 150;
  }
  return HoldTable()[static_cast<std::size_t>(hold - 1)].base_points;
}

}  // namespace game
