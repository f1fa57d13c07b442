// The opponents' constant data: every field of the six records, every one of their 252 outcome
// messages (The ANIMAL's as written, the other five by the line-breaking rule or by their own
// texts), the hold values, the draw numbers and the block-letter names.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "game/grapp/opponent.h"

namespace game {
namespace {

struct Lines {
  const char* line1;
  const char* line2;
};

// The ANIMAL's messages, the template of all others.
constexpr Lines kAnimalSuccess[kHoldCount] = {
    {"You broke Animal's tailbone with that one!!!", ""},
    {"Animal is seeing stars from your SUPER SLAM! Didn't think you could pick him", "up, huh!?!"},
    {"Your SLEEPER HOLD almost puts him into la la land!  He grabs the top rope,",
     "so you let go!"},
    {"You almost took Animal's head off with that one!  That's HIS strength!!!", ""},
    {"Your DROP KICK thows him out of the ring!!  You are sooo good!", ""},
    {"You slap a HEAD LOCK on Animal.  That's HIS strength!!!", ""},
    {"Your CAMEL CLUTCH almost breaks his back, but he puts his leg on the", "bottom rope."},
    {"You slap a FIGURE 4 LEG LOCK on him, but he greased his legs before the",
     "match, so he gets out"},
    {"You RAKE Animal's EYES.  You are a very dirty wrestler!!", ""},
    {"You RAKE Animal's BACK.  Please cut your nails!!!", ""},
    {"Your PILE DRIVER sends Animal through the bottom of the ring!!", ""},
    {"You tried to SPLASH a big guy like Animal?  That's HIS STRENGTH!!!", ""},
    {"Your FLYING ELBOW catches Animal right in the mouth.  Please help him pick",
     "up his teeth!!"},
    {"You KICK HIS KNEE and Animal drops to the ground!", ""},
    {"You make Animal's head a part of the turnbuckle!!", ""},
    {"You THROW Animal OUT OF THE RING (WHAT STRENGTH!)!  Catch your breath now!", ""},
    {"You HIT Animal WITH A METAL CHAIR, cause you couldn't find a recliner!", ""},
    {"You slap a FULL NELSON on the big guy, but Animal breaks loose!", ""},
    {"Your hard head cracks Animal's scull!!", ""},
    {"Your CHOP was heard all over the arena!!", ""},
    {"Only a vicious wrestler like you would RAM ANIMAL'S HEAD INTO THE RINGPOST. ",
     "Blood everywhere!"},
};
constexpr Lines kAnimalReversal[kHoldCount] = {
    {"Animal reversed you and gave you an ATOMIC KNEE DROP!!!  OUCH!", ""},
    {"Oh no!!  Animal SUPER SLAMMED you instead.", ""},
    {"Animal's got you in a SLEEPER HOLD!  You're fading, fading... You get up",
     "and break free!!"},
    {"Animal hit's you with a CLOTHES LINE and about takes your head off!", ""},
    {"Animal jumps up, instead, and gives you a DROP KICK!! You fly out of the", "ring!"},
    {"Animal puts a HEAD LOCK on you until you almost pass out!", ""},
    {"Animal slaps the CAMEL CLUTCH on you and almost breaks your back.", ""},
    {"You're now on the receiving end of a FIGURE 4 LEG LOCK and screaming for", "pain. "},
    {"You can't see 'cause Animal just RAKED YOUR EYES!!  Thanks fighting", "dirty!!"},
    {"Oh your acking back!  Animal just RAKED IT!!  Man is he a dirty wrestler!", ""},
    {"Animal reverses you, turns you up-side-down, and PILE DRIVES you!!!", ""},
    {"Look out...Here it comes....SPLASH!!!  You just got hit like a tidal wave!", ""},
    {"Animal is on the top rope.  Animal jumps off and, oh no!  A flying elbow", "to your skull!"},
    {"Animal KICKS you in the knee!  You drop like a light. Pain!!!", ""},
    {"Animal reverses you and RAMS YOUR already aching HEAD into the turnbuckle", ""},
    {"You thought you had him, but Animal THROWS YOU OUT OF THE RING!", ""},
    {"Animal's really mad now...He jumps out of the ring, GRABS A CHAIR, and",
     "CRACKS YOUR SKULL!"},
    {"Did you think you could do that to Animal?  He grabs your arms and gives",
     "you a FULL NELSON!"},
    {"Animal HEAD BUTTS you.  Man what a hard head he has!!!", ""},
    {"Animal turns around and gives you a KARATE CHOP to the neck.", ""},
    {"Animal RAMS YOUR HEAD INTO THE RING POST!  Ouch!!!  You see stars!!!", ""},
};

enum class Kind { kSuccess, kReversal };

// Messages that the other opponents word or break in their own way, exactly as they stand.
struct OwnMessage {
  int draw;
  Kind kind;
  int number;
  const char* line1;
  const char* line2;
};
constexpr OwnMessage kOwnMessages[] = {
    {1, Kind::kSuccess, 1,
     "You broke Hairy Larry's tailbone with that one!!!  That's his strength!!", ""},
    {1, Kind::kSuccess, 4, "You almost took Hairy Larry's head off with that one!", ""},
    {1, Kind::kSuccess, 6, "You slap a HEAD LOCK on Hairy Larry and see his brains coming out!!!",
     ""},
    {1, Kind::kSuccess, 12,
     "You tried to SPLASH a big guy like Hairy Larry?  You get points just for", "guts!!"},
    {1, Kind::kSuccess, 13,
     "Your FLYING ELBOW catches Hairy Larry right in the mouth.  Please help him",
     "pick up his teeth!!  That's his strength!!!"},
    {1, Kind::kSuccess, 17,
     "You HIT Hairy Larry WITH A METAL CHAIR, cause you couldn't find a recliner!", ""},
    {1, Kind::kSuccess, 19, "Your hard head cracks Hairy Larry's scull!!  That's HIS STRENGTH!!",
     ""},
    {1, Kind::kSuccess, 21,
     "Only a vicious wrestler like you would RAM Hairy Larry'S HEAD INTO THE",
     "RINGPOST.  Blood everywhere!"},
    {1, Kind::kReversal, 3, "Hairy Larry's got you in a SLEEPER HOLD!  You're fading, fading...",
     "You get up and break free!!"},
    {1, Kind::kReversal, 12,
     "Look out...Here it comes...SPLASH!!!  You just got hit like a tidal wave!", ""},
    {1, Kind::kReversal, 13,
     "Hairy Larry is on the top rope.  Hairy Larry jumps off and, oh no!  A",
     "flying elbow to your skull!!"},
    {1, Kind::kReversal, 15, "Hairy Larry reverses you and RAMS YOUR already aching HEAD into the",
     "turnbuckle!!"},
    {6, Kind::kSuccess, 1, "",
     "You broke The Destroyer's tailbone with that one! That's his strength!!"},
    {6, Kind::kSuccess, 3,
     "Your SLEEPER HOLD almost puts him into la la land!  He grabs the top rope,",
     "so you let go!  That's his strength!!!"},
    {6, Kind::kSuccess, 4, "You almost took The Destroyer's head off with that one!", ""},
    {6, Kind::kSuccess, 5, "Your DROP KICK thows him out of the ring!!", ""},
    {6, Kind::kSuccess, 6, "You slap a HEAD LOCK on The Destroyer and squeeze his brains out!!",
     ""},
    {6, Kind::kSuccess, 8,
     "You slap a FIGURE 4 LEG LOCK on him, but he greased his legs before the",
     "match, so he gets out."},
    {6, Kind::kSuccess, 12,
     "You tried to SPLASH a big guy like The Destroyer?  You get points just", "for guts!!"},
    {6, Kind::kSuccess, 16, "You THROW The Destroyer OUT OF THE RING (WHAT STRENGTH!)!  Catch your",
     "breath now.  That's his strength!!!"},
    {6, Kind::kSuccess, 21,
     "Only a vicious wrestler like you would RAM The Destroyer'S HEAD INTO THE",
     "RINGPOST.  Blood everywhere!"},
    {6, Kind::kReversal, 4,
     "The Destroyer hits you with a CLOTHES LINE and about takes your head off!", ""},
    {6, Kind::kReversal, 11,
     "The Destroyer reverses you, turns you up-side-down, and PILE DRIVES you!!", ""},
    {6, Kind::kReversal, 12,
     "Look out...Here it comes...SPLASH!!!  You just got hit like a tidal wave!", ""},
    {6, Kind::kReversal, 13,
     "The Destroyer is on the top rope.  The Destroyer jumps off and, oh no! ",
     "A flying elbow to your skull!"},
    {6, Kind::kReversal, 15,
     "The Destroyer reverses you and RAMS YOUR already aching HEAD into the", "turnbuckle! "},
    {6, Kind::kReversal, 21,
     "The Destroyer RAMS YOUR HEAD INTO THE RING POST!  Ouch!!  You see stars!!", ""},
    {3, Kind::kSuccess, 4, "You almost took APEMAN's head off with that one!", ""},
    {3, Kind::kSuccess, 6, "You slap a HEAD LOCK on APEMAN !!!", ""},
    {3, Kind::kSuccess, 7, "Your CAMEL CLUTCH almost breaks his back, but he puts his leg on the",
     "bottom rope.  The CAMEL CLUTCH is his strength!!"},
    {3, Kind::kSuccess, 11,
     "Your PILE DRIVER sends APEMAN through the bottom of the ring!!  That's his", "strength!!"},
    {3, Kind::kSuccess, 12,
     "You tried to SPLASH a big guy like APEMAN?  You get points just for guts!!", ""},
    {3, Kind::kSuccess, 20, "Your CHOP was heard all over the arena!!  That's his strength!!", ""},
    {3, Kind::kSuccess, 21,
     "Only a vicious wrestler like you would RAM APEMAN'S HEAD INTO THE RINGPOST.",
     "Blood everywhere!"},
    {2, Kind::kSuccess, 2,
     "The Crucifier is seeing stars from your SUPER SLAM! That's his strength!!", ""},
    {2, Kind::kSuccess, 3,
     "Your SLEEPER HOLD almost puts him into la la land!  He grabs the top rope,",
     "so you let go!  That's his strength!!!"},
    {2, Kind::kSuccess, 4, "You almost took The Crucifier's head off with that one!", ""},
    {2, Kind::kSuccess, 6, "You slap a HEAD LOCK on The Crucifier and see his brains coming out!!",
     ""},
    {2, Kind::kSuccess, 12,
     "You tried to SPLASH a big guy like The Crucifier?  You get points just for", "guts!!"},
    {2, Kind::kSuccess, 20, "Your CHOP was heard all over the arena!!  That's his strength!!!", ""},
    {2, Kind::kSuccess, 21,
     "Only a vicious wrestler like you would RAM The Crucifier'S HEAD INTO THE",
     "RINGPOST.   Blood everywhere!"},
    {2, Kind::kReversal, 2, "Oh no!!  The Crucifier SUPER SLAMMED you instead!!", ""},
    {2, Kind::kReversal, 3,
     "The Crucifier's got you in a SLEEPER HOLD!  You're fading, fading... You",
     "get up and break free!!!"},
    {2, Kind::kReversal, 4, "The Crucifier hit's you with a CLOTHES LINE and about takes your head",
     "off!"},
    {2, Kind::kReversal, 9, "You can't see 'cause The Crucifier just RAKED YOUR EYES!!  Thanks",
     "fighting dirty!!"},
    {2, Kind::kReversal, 11,
     "The Crucifier reverses you, turns you up-side-down, and PILE DRIVES you!!", ""},
    {2, Kind::kReversal, 12,
     "Look out...Here it comes...SPLASH!!!  You just got hit like a tidal wave!", ""},
    {2, Kind::kReversal, 13,
     "The Crucifier is on the top rope.  The Crucifier jumps off and, oh no!",
     "A flying elbow to your skull!"},
    {2, Kind::kReversal, 15,
     "The Crucifier reverses you and RAMS YOUR already aching HEAD into the", "turnbuckle!"},
    {2, Kind::kReversal, 18,
     "Did you think you could do that to The Crucifier?  He grabs your arms",
     "and gives you a FULL NELSON!"},
    {5, Kind::kSuccess, 2,
     "Mr. Beautiful is seeing stars from your SUPER SLAM! That's HIS STRENGTH!!", ""},
    {5, Kind::kSuccess, 4, "You almost took Mr. Beautiful's head off with that one!", ""},
    {5, Kind::kSuccess, 5, "Your DROP KICK thows him out of the ring!!  That's HIS STRENGTH!", ""},
    {5, Kind::kSuccess, 6, "You slap a HEAD LOCK on Mr. Beautiful!", ""},
    {5, Kind::kSuccess, 12,
     "You tried to SPLASH a big guy like Mr. Beautiful?  That's HIS STRENGTH!!", ""},
    {5, Kind::kSuccess, 13,
     "Your FLYING ELBOW catches Mr. Beautiful right in the mouth.  Please help",
     "him pick his teeth!!"},
    {5, Kind::kSuccess, 21,
     "Only a vicious wrestler like you would RAM Mr. Beautiful'S HEAD INTO THE",
     "RINGPOST.  Blood everywhere!"},
    {5, Kind::kReversal, 4, "Mr. Beautiful hit's you with a CLOTHES LINE and about takes your head",
     "off!"},
    {5, Kind::kReversal, 12, "Look out...Here it comes....SPLASH!!!  You just got hit like a tidal",
     "wave!"},
    {5, Kind::kReversal, 13,
     "Mr. Beautiful is on the top rope.  Mr. Beautiful jumps off and, oh no!",
     "A flying elbow to your skull!"},
    {5, Kind::kReversal, 15,
     "Mr. Beautiful reverses you and RAMS YOUR already aching HEAD into the", "turnbuckle!"},
    {5, Kind::kReversal, 21,
     "Mr. Beautiful RAMS YOUR HEAD INTO THE RING POST!  Ouch!!!  You see stars!!", ""},
};

std::string Replaced(std::string text, const std::string& name) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    if (text.compare(pos, 6, "Animal") == 0) {
      out += name;
      pos += 6;
    } else {
      out += text[pos++];
    }
  }
  return out;
}

std::string Joined(const Lines& lines) {
  std::string text = lines.line1;
  if (*lines.line2 != '\0') text += std::string(" ") + lines.line2;
  return text;
}

const Message& MessageOf(const Opponent& o, Kind kind, int number) {
  const auto& set = kind == Kind::kSuccess ? o.success_messages : o.reversal_messages;
  return set[static_cast<std::size_t>(number - 1)];
}

TEST(OpponentMessages, TheAnimalSaysTheTemplateTextsExactly) {
  const Opponent& animal = OpponentByDraw(4);
  for (int n = 1; n <= kHoldCount; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    const Message success{kAnimalSuccess[i].line1, kAnimalSuccess[i].line2};
    const Message reversal{kAnimalReversal[i].line1, kAnimalReversal[i].line2};
    EXPECT_EQ(MessageOf(animal, Kind::kSuccess, n), success) << "success " << n;
    EXPECT_EQ(MessageOf(animal, Kind::kReversal, n), reversal) << "reversal " << n;
    EXPECT_EQ(TemplateSuccessMessages()[i], success) << "success " << n;
    EXPECT_EQ(TemplateReversalMessages()[i], reversal) << "reversal " << n;
  }
}

// Every message of the other five: their own text where they have one, else the rule's result,
// checked by its properties against the template text.
TEST(OpponentMessages, OtherOpponentsFollowTheRuleOrTheirOwnTexts) {
  std::map<std::tuple<int, Kind, int>, Message> own;
  for (const OwnMessage& m : kOwnMessages) own[{m.draw, m.kind, m.number}] = {m.line1, m.line2};
  int own_seen = 0;
  for (int draw : {1, 2, 3, 5, 6}) {
    const Opponent& o = OpponentByDraw(draw);
    for (Kind kind : {Kind::kSuccess, Kind::kReversal}) {
      for (int n = 1; n <= kHoldCount; ++n) {
        SCOPED_TRACE(o.card_name + (kind == Kind::kSuccess ? " success " : " reversal ") +
                     std::to_string(n));
        const Message& got = MessageOf(o, kind, n);
        if (auto it = own.find({draw, kind, n}); it != own.end()) {
          EXPECT_EQ(got, it->second);
          ++own_seen;
          continue;
        }
        const Lines& t = (kind == Kind::kSuccess ? kAnimalSuccess : kAnimalReversal)[n - 1];
        const std::string text = Replaced(Joined(t), o.message_name);
        EXPECT_EQ(got.line1.find("Animal"), std::string::npos);
        EXPECT_EQ(got.line2.find("Animal"), std::string::npos);
        if (text.size() <= 74) {
          EXPECT_EQ(got.line1, text);
          EXPECT_EQ(got.line2, "");
          continue;
        }
        ASSERT_FALSE(got.line1.empty());
        ASSERT_FALSE(got.line2.empty());
        EXPECT_LE(got.line1.size(), 74u);
        EXPECT_NE(got.line1.back(), ' ');
        EXPECT_NE(got.line2.front(), ' ');
        // Rejoined with the break's run of spaces collapsed to one, the lines give the text.
        const std::size_t run_end = text.find_first_not_of(' ', got.line1.size());
        ASSERT_NE(run_end, std::string::npos);
        EXPECT_GT(run_end, got.line1.size());
        std::string collapsed = text;
        collapsed.replace(got.line1.size(), run_end - got.line1.size(), " ");
        EXPECT_EQ(got.line1 + " " + got.line2, collapsed);
        // And it is the last such run: the next space after the break lies past column 74.
        const std::size_t next_space = text.find(' ', run_end);
        EXPECT_TRUE(next_space == std::string::npos || next_space > 74) << next_space;
      }
    }
  }
  EXPECT_EQ(own_seen, static_cast<int>(std::size(kOwnMessages)));
}

TEST(OpponentMessages, WorkedExamplesOfTheRule) {
  const Message hairy_larry_16{
      "You THROW Hairy Larry OUT OF THE RING (WHAT STRENGTH!)!  Catch your breath", "now!"};
  const Message crucifier_reversal_1{
      "The Crucifier reversed you and gave you an ATOMIC KNEE DROP!!!  OUCH!", ""};
  EXPECT_EQ(BuildMessage(TemplateSuccessMessages()[15], "Hairy Larry"), hairy_larry_16);
  EXPECT_EQ(OpponentByDraw(1).success_messages[15], hairy_larry_16);
  EXPECT_EQ(BuildMessage(TemplateReversalMessages()[0], "The Crucifier"), crucifier_reversal_1);
  EXPECT_EQ(OpponentByDraw(2).reversal_messages[0], crucifier_reversal_1);
}

// Where a run of several spaces meets the 74-column limit, the text before the run decides:
// the run counts when at most 74 characters precede it, and none of it stays on either line.
TEST(OpponentMessages, BreakRuleAtTheWidthLimit) {
  const std::string a73(73, 'a');
  const std::string a74(74, 'a');
  const std::string a75(75, 'a');
  struct Case {
    Message in;
    std::string name;
    Message out;
  };
  const Case cases[] = {
      {{a74, ""}, "X", {a74, ""}},  // 74 fits on one line
      {{"Animal" + std::string(68, 'b'), ""}, "Me", {"Me" + std::string(68, 'b'), ""}},
      {{a73 + "   tail", ""}, "X", {a73, "tail"}},              // run straddles the limit
      {{a74 + "  tail", ""}, "X", {a74, "tail"}},               // run starts right at 74
      {{"head " + a73, "tail"}, "X", {"head", a73 + " tail"}},  // 78 before the last run
      {{"x  " + a75, ""}, "X", {"x", a75}},                     // only an early run fits
      {{"Animal.  Animal", std::string(70, 'c')},
       "Animal Kid",
       {"Animal Kid.  Animal Kid", std::string(70, 'c')}},  // no double replacement
      {{"one", "two"}, "X", {"one two", ""}},               // joined with one space
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildMessage(c.in, c.name), c.out) << c.in.line1 << "|" << c.in.line2;
  }
}

TEST(OpponentMessages, EveryMessageFitsItsRowsAndHasALine1ExceptOne) {
  for (const Opponent& o : Opponents()) {
    for (Kind kind : {Kind::kSuccess, Kind::kReversal}) {
      for (int n = 1; n <= kHoldCount; ++n) {
        const Message& m = MessageOf(o, kind, n);
        SCOPED_TRACE(o.card_name + " " + std::to_string(n));
        const bool no_line1 = o.draw_number == 6 && kind == Kind::kSuccess && n == 1;
        EXPECT_EQ(m.line1.empty(), no_line1);
        if (no_line1) {
          EXPECT_FALSE(m.line2.empty());
        }
        EXPECT_LE(m.line1.size(), 77u);  // row 20 from column 4
        EXPECT_LE(m.line2.size(), 80u);  // row 21, centred
      }
    }
  }
}

struct Record {
  int draw_number;
  const char* intro_heading;
  int art_top_row;
  const char* taunt;
  int taunt_row;
  const char* banner_name;
  const char* card_name;
  const char* weight_line;
  const char* height_line;
  const char* age_line;
  std::array<int, 3> strengths;
  std::array<const char*, 3> strength_labels;
  const char* comment;
  const char* message_name;
  int score_column;
};
const Record kRecords[] = {
    {4,
     "OH NO!!  It's the:",
     10,
     "I'm gonna eat you alive!!!",
     18,
     "The ANIMAL!",
     "The Animal",
     "Weight: 350",
     "Height: 6'5",
     "Age: 35",
     {4, 12, 6},
     {"Clothes Line", "Splash", "Head Lock"},
     "Comment from Animal:  I'm going to sqeeze your brains out!!",
     "Animal",
     30},
    {1,
     "OH NO! It's...",
     10,
     "I'm gonna sweat all over you!!!",
     22,
     "Hairy Larry!",
     "Hairy Larry",
     "Weight: 250",
     "Height: 6'1",
     "Age: 39",
     {1, 19, 13},
     {"Atomic Knee Drop", "Head Butt", "Flying Elbow"},
     "Comment from Hairy Larry:  I'm going to blow your tail end off!!",
     "Hairy Larry",
     30},
    {6,
     "OH NO!!  It's the...",
     10,
     "Destroy is a light word for what I'm going to do to you!!!",
     17,
     "The Destroyer!",
     "The Destroyer",
     "Weight: 450",
     "Height: 7'1",
     "Age: 30",
     {1, 16, 3},
     {"Atomic Knee Drop", "Throwing Opponent out of Ring", "Sleeper Hold"},
     "Comment from The Destroyer:  I'm going to put you to sleep!!!",
     "The Destroyer",
     35},
    {3,
     "OH NO!!!  It's the",
     9,
     "I'm gonna peel you like a banana!!!",
     18,
     "The APEMAN!",
     "The APEMAN",
     "Weight: 275",
     "Height: 6'1",
     "Age: 25",
     {7, 11, 20},
     {"Camel Clutch", "Pile Driver", "Chop"},
     "Comment from APEMAN:  I'm going to drive you through the ring!!!",
     "APEMAN",
     35},
    {2,
     "OH NO!! It's the...",
     9,
     "They won't know who you are when I'm done with you!!!",
     18,
     "The Crucifier!",
     "The Crucifier",
     "Weight: 325",
     "Height: 6'7",
     "Age: 27",
     {3, 20, 2},
     {"Sleeper Hold", "Chop", "Super Slam"},
     "Comment from The Crucifier:  I'm going to put you in La la land!!",
     "The Crucifier",
     30},
    {5,
     "OH NO!!!  It's... ",
     9,
     "No wrestler is more beautiful than I!!!",
     22,
     "Mr. Beautiful!",
     "Mr. Beautiful",
     "Weight: 225",
     "Height: 6'0",
     "Age: 30",
     {5, 12, 2},
     {"Drop Kick", "Splash", "Super Slam"},
     "Comment from Mr. Beautiful:  You're going to get hit with a tidal wave!!!",
     "Mr. Beautiful",
     30},
};

TEST(OpponentRecords, EveryFieldAsTheRosterHasIt) {
  for (const Record& r : kRecords) {
    const Opponent& o = OpponentByDraw(r.draw_number);
    SCOPED_TRACE(r.card_name);
    EXPECT_EQ(o.draw_number, r.draw_number);
    EXPECT_EQ(o.intro_heading, r.intro_heading);
    EXPECT_EQ(o.art_top_row, r.art_top_row);
    EXPECT_EQ(o.taunt, r.taunt);
    EXPECT_EQ(o.taunt_row, r.taunt_row);
    EXPECT_EQ(o.banner_name, r.banner_name);
    EXPECT_EQ(o.card_name, r.card_name);
    EXPECT_EQ(o.weight_line, r.weight_line);
    EXPECT_EQ(o.height_line, r.height_line);
    EXPECT_EQ(o.age_line, r.age_line);
    EXPECT_EQ(o.strengths, r.strengths);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(o.strength_labels[i], r.strength_labels[i]);
    EXPECT_EQ(o.comment, r.comment);
    EXPECT_EQ(o.message_name, r.message_name);
    EXPECT_EQ(o.score_column, r.score_column);
  }
}

TEST(OpponentRecords, DrawNumbersPickTheRoster) {
  const char* const by_draw[] = {"Hairy Larry", "The Crucifier", "The APEMAN",
                                 "The Animal",  "Mr. Beautiful", "The Destroyer"};
  for (int d = 1; d <= 6; ++d) {
    EXPECT_EQ(OpponentByDraw(d).card_name, by_draw[d - 1]);
    EXPECT_EQ(OpponentByDraw(d).draw_number, d);
    EXPECT_EQ(&Opponents()[static_cast<std::size_t>(d - 1)], &OpponentByDraw(d));
  }
  EXPECT_THROW(OpponentByDraw(0), std::out_of_range);
  EXPECT_THROW(OpponentByDraw(7), std::out_of_range);
}

TEST(OpponentRecords, CardNamesTheOpponentTwiceAndScoreLineColumns) {
  for (const Opponent& o : Opponents()) {
    // Row 5 carries the banner (the card name shouting), row 7 the card name.
    std::string banner = o.banner_name;
    ASSERT_EQ(banner.back(), '!');
    banner.pop_back();
    std::string upper_card = o.card_name, upper_banner = banner;
    for (auto* s : {&upper_card, &upper_banner}) {
      std::transform(s->begin(), s->end(), s->begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    }
    EXPECT_EQ(upper_banner, upper_card) << o.card_name;
    const bool far = o.draw_number == 6 || o.draw_number == 3;
    EXPECT_EQ(o.score_column, far ? 35 : 30) << o.card_name;
  }
}

TEST(HoldTable, NamesAndBasePoints) {
  const std::pair<const char*, int> expected[kHoldCount] = {
      {"Atomic Knee Drop", 25},
      {"Super Slam", 50},
      {"Sleeper Hold", 50},
      {"Clothes Line", 25},
      {"Drop Kick", 50},
      {"Head Lock", 25},
      {"Camel Clutch", 50},
      {"Figure 4 Leg Lock", 50},
      {"Rake the Eyes", 25},
      {"Rake the Back", 25},
      {"Pile Driver", 100},
      {"Splash", 50},
      {"Flying Elbow", 50},
      {"Kick Leg", 25},
      {"Shove Head into Turnbuckle", 25},
      {"Throw Him out of the ring", 25},
      {"Hit Opponent with a Chair", 50},
      {"Full Nelson", 25},
      {"Head Butt", 25},
      {"Chop", 25},
      {"Ram Head into Ring Post", 50},
  };
  for (std::size_t i = 0; i < kHoldCount; ++i) {
    EXPECT_EQ(HoldTable()[i].menu_name, expected[i].first) << i + 1;
    EXPECT_EQ(HoldTable()[i].base_points, expected[i].second) << i + 1;
  }
}

TEST(HoldTable, StrengthsAreWorth150AndOtherHoldsTheirBasePoints) {
  const int base[kHoldCount] = {25, 50, 50, 25, 50, 25, 50, 50, 25, 25, 100,
                                50, 50, 25, 25, 25, 50, 25, 25, 25, 50};
  const std::map<int, std::set<int>> strengths = {
      {1, {1, 13, 19}}, {2, {2, 3, 20}}, {3, {7, 11, 20}},
      {4, {4, 6, 12}},  {5, {2, 5, 12}}, {6, {1, 3, 16}},
  };
  for (const auto& [draw, holds] : strengths) {
    const Opponent& o = OpponentByDraw(draw);
    for (int h = 1; h <= kHoldCount; ++h) {
      EXPECT_EQ(HoldValue(o, h), holds.count(h) ? 150 : base[h - 1]) << o.card_name << " " << h;
    }
    EXPECT_EQ(HoldValue(o, 0), 0);
    EXPECT_EQ(HoldValue(o, kQuitChoice), 0);
  }
}

// The block-letter names: blocks of the listed heights and widths, drawn only with the allowed
// box pieces, each block filling its width, all of it above the taunt.
TEST(OpponentArt, BlockLetterNamesHaveTheirSizesAndPieces) {
  const std::map<int, std::vector<std::pair<std::size_t, std::size_t>>> blocks = {
      {4, {{5, 52}}}, {1, {{5, 38}, {5, 41}}}, {6, {{3, 47}}},
      {3, {{5, 58}}}, {2, {{5, 62}}},          {5, {{5, 16}, {5, 74}}},
  };
  const std::string allowed = "\xC4\xBA\xD6\xB7\xD3\xBD\xD2\xD0\xC7\xB6\xDA\xBF\xC0\xD9 ";
  for (const auto& [draw, sizes] : blocks) {
    const Opponent& o = OpponentByDraw(draw);
    SCOPED_TRACE(o.card_name);
    std::size_t row = 0;
    for (const auto& [count, width] : sizes) {
      ASSERT_LE(row + count, o.art_lines.size());
      bool first_column_used = false, last_column_used = false;
      for (std::size_t i = row; i < row + count; ++i) {
        const std::string& line = o.art_lines[i];
        EXPECT_EQ(line.size(), width) << "line " << i + 1;
        EXPECT_EQ(line.find_first_not_of(allowed), std::string::npos) << "line " << i + 1;
        EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << "line " << i + 1;
        first_column_used |= !line.empty() && line.front() != ' ';
        last_column_used |= !line.empty() && line.back() != ' ';
      }
      EXPECT_TRUE(first_column_used && last_column_used) << "block at line " << row + 1;
      row += count;
    }
    EXPECT_EQ(row, o.art_lines.size());
    EXPECT_LT(o.art_top_row + static_cast<int>(o.art_lines.size()) - 1, o.taunt_row);
  }
}

}  // namespace
}  // namespace game
