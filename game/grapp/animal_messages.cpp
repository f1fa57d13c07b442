// The template message set: The ANIMAL's own 21 success messages (by the hold the caller chose)
// and 21 reversal messages (by the move the opponent hits back with). The other five opponents'
// messages are made from these by BuildMessage, with their own texts laid over it where they
// differ (opponents.cpp). The texts are kept byte for byte as written, their odd spellings and
// trailing blanks included: callers see exactly these.
#include "game/grapp/opponent.h"

namespace game {

const std::array<Message, kHoldCount>& TemplateSuccessMessages() {
  static const std::array<Message, kHoldCount> messages = {{
      /*  1 */ {"You broke Animal's tailbone with that one!!!", ""},
      /*  2 */
      {"Animal is seeing stars from your SUPER SLAM! Didn't think you could pick him",
       "up, huh!?!"},
      /*  3 */
      {"Your SLEEPER HOLD almost puts him into la la land!  He grabs the top rope,",
       "so you let go!"},
      /*  4 */ {"You almost took Animal's head off with that one!  That's HIS strength!!!", ""},
      /*  5 */ {"Your DROP KICK thows him out of the ring!!  You are sooo good!", ""},
      /*  6 */ {"You slap a HEAD LOCK on Animal.  That's HIS strength!!!", ""},
      /*  7 */
      {"Your CAMEL CLUTCH almost breaks his back, but he puts his leg on the", "bottom rope."},
      /*  8 */
      {"You slap a FIGURE 4 LEG LOCK on him, but he greased his legs before the",
       "match, so he gets out"},
      /*  9 */ {"You RAKE Animal's EYES.  You are a very dirty wrestler!!", ""},
      /* 10 */ {"You RAKE Animal's BACK.  Please cut your nails!!!", ""},
      /* 11 */ {"Your PILE DRIVER sends Animal through the bottom of the ring!!", ""},
      /* 12 */ {"You tried to SPLASH a big guy like Animal?  That's HIS STRENGTH!!!", ""},
      /* 13 */
      {"Your FLYING ELBOW catches Animal right in the mouth.  Please help him pick",
       "up his teeth!!"},
      /* 14 */ {"You KICK HIS KNEE and Animal drops to the ground!", ""},
      /* 15 */ {"You make Animal's head a part of the turnbuckle!!", ""},
      /* 16 */ {"You THROW Animal OUT OF THE RING (WHAT STRENGTH!)!  Catch your breath now!", ""},
      /* 17 */ {"You HIT Animal WITH A METAL CHAIR, cause you couldn't find a recliner!", ""},
      /* 18 */ {"You slap a FULL NELSON on the big guy, but Animal breaks loose!", ""},
      /* 19 */ {"Your hard head cracks Animal's scull!!", ""},
      /* 20 */ {"Your CHOP was heard all over the arena!!", ""},
      /* 21 */
      {"Only a vicious wrestler like you would RAM ANIMAL'S HEAD INTO THE RINGPOST. ",
       "Blood everywhere!"},
  }};
  return messages;
}

const std::array<Message, kHoldCount>& TemplateReversalMessages() {
  static const std::array<Message, kHoldCount> messages = {{
      /*  1 */ {"Animal reversed you and gave you an ATOMIC KNEE DROP!!!  OUCH!", ""},
      /*  2 */ {"Oh no!!  Animal SUPER SLAMMED you instead.", ""},
      /*  3 */
      {"Animal's got you in a SLEEPER HOLD!  You're fading, fading... You get up",
       "and break free!!"},
      /*  4 */ {"Animal hit's you with a CLOTHES LINE and about takes your head off!", ""},
      /*  5 */
      {"Animal jumps up, instead, and gives you a DROP KICK!! You fly out of the", "ring!"},
      /*  6 */ {"Animal puts a HEAD LOCK on you until you almost pass out!", ""},
      /*  7 */ {"Animal slaps the CAMEL CLUTCH on you and almost breaks your back.", ""},
      /*  8 */
      {"You're now on the receiving end of a FIGURE 4 LEG LOCK and screaming for", "pain. "},
      /*  9 */ {"You can't see 'cause Animal just RAKED YOUR EYES!!  Thanks fighting", "dirty!!"},
      /* 10 */ {"Oh your acking back!  Animal just RAKED IT!!  Man is he a dirty wrestler!", ""},
      /* 11 */ {"Animal reverses you, turns you up-side-down, and PILE DRIVES you!!!", ""},
      /* 12 */ {"Look out...Here it comes....SPLASH!!!  You just got hit like a tidal wave!", ""},
      /* 13 */
      {"Animal is on the top rope.  Animal jumps off and, oh no!  A flying elbow",
       "to your skull!"},
      /* 14 */ {"Animal KICKS you in the knee!  You drop like a light. Pain!!!", ""},
      /* 15 */ {"Animal reverses you and RAMS YOUR already aching HEAD into the turnbuckle", ""},
      /* 16 */ {"You thought you had him, but Animal THROWS YOU OUT OF THE RING!", ""},
      /* 17 */
      {"Animal's really mad now...He jumps out of the ring, GRABS A CHAIR, and",
       "CRACKS YOUR SKULL!"},
      /* 18 */
      {"Did you think you could do that to Animal?  He grabs your arms and gives",
       "you a FULL NELSON!"},
      /* 19 */ {"Animal HEAD BUTTS you.  Man what a hard head he has!!!", ""},
      /* 20 */ {"Animal turns around and gives you a KARATE CHOP to the neck.", ""},
      /* 21 */ {"Animal RAMS YOUR HEAD INTO THE RING POST!  Ouch!!!  You see stars!!!", ""},
  }};
  return messages;
}

}  // namespace game
