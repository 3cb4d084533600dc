// The attribute-change animation: entries in order with their sounds and
// notifications, the big digits' places, clicks that skip, an unknown kind.
#include <gtest/gtest.h>

#include "support/PopupWorld.h"
#include "engine/DialogList.h"
#include "screens/common/PlayPropertyAnimation.h"

namespace {

using widgettest::Note;

class PropertyAnimation : public screentest::PopupWorld {
 protected:
  PropertyAnimation() {
    PropertySoundsPlayed().clear();
    PropertyAnimationRuns().clear();
  }
  void Make(C_PlayPropertyAnimation& anim) { ASSERT_EQ(anim.Create(0, &owner, 0, 0), 1); }
};

TEST_F(PropertyAnimation, EntriesShowInTurnWithTheirSoundsAndNotifications) {
  C_PlayPropertyAnimation anim;
  Make(anim);
  EXPECT_TRUE(anim.AddProperty(PROPERTY_ANI_REPUTATION, 1, 300));
  EXPECT_TRUE(anim.AddProperty(PROPERTY_ANI_MONEY, 0, -50));
  EXPECT_TRUE(anim.AddProperty(PROPERTY_ANI_HITPOINTS, 1, 12));
  // The frame each number started in, and the sounds played by then.
  std::vector<int> started;
  std::vector<std::size_t> soundsAtStart;
  int frame = 0;
  owner.onNote = [&](const Note& n) {
    if (n.msg != C_PlayPropertyAnimation::MSG_PROPERTY_SHOWN) return;
    started.push_back(frame);
    soundsAtStart.push_back(PropertySoundsPlayed().size());
  };
  const auto [result, frames] = Run([&] { return anim.DoModal(); }, [&](int n) { frame = n; });
  owner.onNote = nullptr;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(owner.Take(C_PlayPropertyAnimation::MSG_PROPERTY_SHOWN),
            (std::vector<Note>{{1000, 65836, 1}, {1000, 1048626, 0}, {1000, 4194316, 1}}));
  EXPECT_EQ(PropertySoundsPlayed(),
            (std::vector<std::string>{"sound\\Jtyyxcs01.Wav", "sound\\shibai01.wav", "sound\\Jtyyxhp01.Wav"}));
  // Each sound plays as its entry's animation starts, before its number.
  EXPECT_EQ(soundsAtStart, (std::vector<std::size_t>{1, 2, 3}));
  // Each number shows 1500 ms (frames of 10 ms) after a three-frame animation.
  ASSERT_EQ(started.size(), 3u);
  for (int k = 1; k < 3; ++k) EXPECT_NEAR((started[k] - started[k - 1]) * 10, 1500 + 300, 60) << k;
  EXPECT_NEAR((frames - started[2]) * 10, 1500, 40);
  EXPECT_EQ(PropertyAnimationRuns(), (std::vector<std::vector<C_PlayPropertyAnimation::Item>>{
                                         {{1, 1, 300}, {16, 0, 50}, {64, 1, 12}}}));
}

// The big digits: up to five 35 px apart on y 433, centred; six or more 65 px
// apart on y 390. An amount above 65535 shows in full and is notified in 16 bits.
TEST_F(PropertyAnimation, TheDigitsStandWhereTheirCountPutsThem) {
  struct Case {
    int amount;
    std::vector<int> xs;
    int y;
  };
  const Case cases[] = {
      {7, {381}, 433},
      {10000, {317, 352, 387, 422, 457}, 433},
      {1234567, {253, 318, 383, 448, 513, 578, 643}, 390},
  };
  for (const Case& c : cases) {
    C_PlayPropertyAnimation anim;
    Make(anim);
    anim.AddProperty(PROPERTY_ANI_CHARM, 1, c.amount);
    std::vector<std::uint16_t> seen, wanted;
    const std::string digits = std::to_string(c.amount);
    Run([&] { return anim.DoModal(); },
        [&](int) {
          // The frame after the number started: it has been drawn.
          if (seen.empty() && anim.GetQueuedAnimations() == 0 && anim.GetCountdown() < 1500 - 10)
            for (std::size_t i = 0; i < c.xs.size(); ++i) {
              seen.push_back(Pixel(c.xs[i] + fixtures::kShuWidth / 2, c.y + fixtures::kShuHeight / 2));
              wanted.push_back(Colour(fixtures::ShuDigitColour(digits[i] - '0')));
            }
        });
    EXPECT_EQ(seen, wanted) << c.amount;
    // The pixel just left of the first digit's cell is the key column: the screen.
    EXPECT_EQ(owner.Take(C_PlayPropertyAnimation::MSG_PROPERTY_SHOWN),
              (std::vector<Note>{{1000, (2u << 16) | (static_cast<unsigned>(c.amount) & 0xFFFF), 1}}));
  }
}

// A click while the animation plays jumps to its number, a second click ends the
// number; keys change nothing.
TEST_F(PropertyAnimation, AClickSkipsAndAKeyDoesNot) {
  const auto run = [&](bool clicks) {
    C_PlayPropertyAnimation anim;
    Make(anim);
    anim.AddProperty(PROPERTY_ANI_STAMINA, 1, 5);
    return Run([&] { return anim.DoModal(); },
               [&](int n) {
                 // Far enough apart not to make a double click.
                 if (n == 2 || n == 70) {
                   devices.Move(400, 300);
                   clicks ? devices.Press() : devices.PressKey(0x39);
                 }
                 if (n == 3 || n == 71) clicks ? devices.Release() : devices.ReleaseKey(0x39);
               })
        .second;
  };
  EXPECT_LT(run(true), 80);
  EXPECT_GT(run(false), 175);
}

// An unknown kind queues nothing, not even a sound: the next entry starts with its
// own sound.
TEST_F(PropertyAnimation, AnUnknownKindQueuesNoSound) {
  C_PlayPropertyAnimation anim;
  Make(anim);
  EXPECT_FALSE(anim.AddProperty(3, 1, 10));
  EXPECT_FALSE(anim.AddProperty(128, 1, 10));
  EXPECT_TRUE(anim.AddProperty(PROPERTY_ANI_MONEY, 0, 50));
  std::vector<std::string> atFirstFrame;
  Run([&] { return anim.DoModal(); },
      [&](int n) {
        if (n == 0) atFirstFrame = PropertySoundsPlayed();
      });
  EXPECT_EQ(atFirstFrame, std::vector<std::string>{"sound\\shibai01.wav"});
  EXPECT_EQ(PropertySoundsPlayed(), std::vector<std::string>{"sound\\shibai01.wav"});
}

TEST_F(PropertyAnimation, NothingQueuedEndsInTheFirstFrame) {
  C_PlayPropertyAnimation anim;
  Make(anim);
  const auto [result, frames] = Run([&] { return anim.DoModal(); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(frames, 1);
}

}  // namespace
