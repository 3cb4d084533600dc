// The card mixing and new-card screens on their own: what they need before they
// run, the new card's caption, and when the new card lets itself be closed.
#include <gtest/gtest.h>

#include "support/PopupWorld.h"
#include "data/CardData.h"
#include "fixtures/CardArt.h"
#include "screens/character/cards/MixCard.h"
#include "support/ResourceTexts.h"

namespace {

constexpr int kOrdinaryCard = 6;    // kind 0 in the fixture tables
constexpr int kCollectionCard = 4;  // kind 3

class MixCard : public screentest::PopupWorld {
 protected:
  MixCard() {
    fixtures::WriteCardArt(folder.Path().string(), g_ZR5Data);
    fixtures::WriteMixCardArt(folder.Path().string());
    support::AddResStrings({{665, "Mixed: %s"}, {666, "New: %s"}, {745, "A collection card"}});
    CardScreenLog().clear();
  }
  ~MixCard() override {
    support::ClearResStrings();
    CardScreenLog().clear();
  }
  static CCardCalcData Card(int index, int exp = 0) {
    CCardCalcData card;
    card.SetCard(index, exp);
    return card;
  }
  // Clicks (or presses a key) over and over from the first frame; notes the
  // screen's progress at each frame.
  std::function<void(int)> Hammer(C_CardAppear_UI& appear, bool byKey, std::vector<int>& seen) {
    return [this, &appear, byKey, &seen](int n) {
      seen.push_back(appear.GetProgress());
      if (byKey) {
        if (n % 2 == 0)
          devices.PressKey(0x39);
        else
          devices.ReleaseKey(0x39);
        return;
      }
      if (n % 3 == 0) devices.Move(400, 300);
      if (n % 3 == 1) devices.Press();
      if (n % 3 == 2) devices.Release();
    };
  }
};

TEST_F(MixCard, WithoutAllThreeCardsTheMixingDoesNotRun) {
  CCardCalcData a = Card(kOrdinaryCard), b = Card(kOrdinaryCard, 100), r = Card(kOrdinaryCard, 100);
  struct Case {
    CCardCalcData *a, *b, *r;
  };
  for (const Case& c : {Case{&a, &b, nullptr}, Case{nullptr, &b, &r}, Case{&a, nullptr, &r}}) {
    C_MixCard_UI mix;
    EXPECT_EQ(mix.SetCards(c.a, c.b, c.r), 0);
    ASSERT_EQ(mix.Create(0, &screen, 0, 0), 1);
    const auto [result, frames] = Run([&] { return mix.DoModal(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(frames, 0);
  }
  EXPECT_TRUE(CardScreenLog().empty());
  C_CardAppear_UI appear;
  EXPECT_EQ(appear.SetCard(nullptr, 0), 0);
  ASSERT_EQ(appear.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(Run([&] { return appear.DoModal(); }).second, 0);
  EXPECT_TRUE(CardScreenLog().empty());
}

// Mode 0 says a new card, mode 1 a mixed one, another mode nothing; an incomplete
// collection card says so in place of its name in both modes.
TEST_F(MixCard, TheCaptionFollowsTheModeAndTheCard) {
  CCardCalcData ordinary = Card(kOrdinaryCard), collection = Card(kCollectionCard);
  ASSERT_EQ(collection.GetKind(), 3);
  ASSERT_EQ(collection.GetLevel(), 0);
  const std::string name = ordinary.GetName();
  struct Case {
    CCardCalcData* card;
    int mode;
    std::string caption;
  };
  const Case cases[] = {
      {&ordinary, 0, "New: " + name},          {&ordinary, 1, "Mixed: " + name},
      {&ordinary, 2, ""},                      {&collection, 0, "A collection card"},
      {&collection, 1, "A collection card"},
  };
  for (const Case& c : cases) {
    C_CardAppear_UI appear;
    EXPECT_EQ(appear.SetCard(c.card, c.mode), 1);
    EXPECT_EQ(appear.Caption().GetText(), c.caption) << c.mode;
    EXPECT_FALSE(appear.Caption().IsVisible());
    EXPECT_FALSE(appear.NamePlate().IsVisible());
    EXPECT_FALSE(appear.CardPicture().IsVisible());
  }
}

// The rising card ignores clicks and keys until its progress passes 1600; the
// first one after that ends it. By then the card, plate and caption show.
TEST_F(MixCard, TheNewCardClosesOnlyAfterItHasBeenShownAWhile) {
  for (const bool byKey : {false, true}) {
    CCardCalcData card = Card(kOrdinaryCard, 300);
    C_CardAppear_UI appear;
    ASSERT_EQ(appear.SetCard(&card, 0), 1);
    ASSERT_EQ(appear.Create(0, &screen, 0, 0), 1);
    std::vector<int> seen;
    bool shown = false;
    const auto hammer = Hammer(appear, byKey, seen);
    const auto [result, frames] = Run([&] { return appear.DoModal(); }, [&](int n) {
      hammer(n);
      shown = shown || (appear.CardPicture().IsVisible() && appear.Caption().IsVisible() &&
                        appear.NamePlate().IsVisible());
    });
    EXPECT_EQ(result, 0) << byKey;
    EXPECT_TRUE(shown) << byKey;
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.back(), 1600 - 2 * 44) << byKey;
    EXPECT_LE(seen.back(), 1600 + 3 * 44) << byKey;
    EXPECT_GT(frames, 35) << byKey;
  }
  EXPECT_EQ(CardScreenLog(), (std::vector<std::string>{"appear:6", "appear:6"}));
}

// The mixing draws both cards from its snapshots while they slide together, ends
// where they meet and shows the result with the new-card screen.
TEST_F(MixCard, TheCardsSlideTogetherThenTheResultAppears) {
  CCardCalcData a = Card(kOrdinaryCard), b = Card(kOrdinaryCard, 100), r = Card(kOrdinaryCard, 100);
  C_MixCard_UI mix;
  ASSERT_EQ(mix.SetCards(&a, &b, &r), 1);
  EXPECT_EQ(mix.SnapshotA().m_nWidth, fixtures::kCardWidth);
  EXPECT_EQ(mix.SnapshotB().GetX(), 591);
  ASSERT_EQ(mix.Create(0, &screen, 0, 0), 1);
  std::vector<int> xs;
  bool appeared = false;
  int closeAt = -1;
  const auto [result, frames] = Run([&] { return mix.DoModal(); }, [&](int n) {
    if (auto* appear = dynamic_cast<C_CardAppear_UI*>(g_DialogList.GetTop())) {
      appeared = true;
      // Close the new card once it lets itself be closed.
      if (appear->GetProgress() > 1600 && closeAt < 0) closeAt = n;
      if (closeAt >= 0 && n == closeAt) devices.Move(400, 300);
      if (closeAt >= 0 && n == closeAt + 1) devices.Press();
      if (closeAt >= 0 && n == closeAt + 2) devices.Release();
      return;
    }
    xs.push_back(mix.AnimationA().GetX());
    EXPECT_EQ(mix.SnapshotA().GetX(), mix.AnimationA().GetX() + 20);
    EXPECT_EQ(mix.SnapshotB().GetX(), mix.AnimationB().GetX() + 20);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(appeared);
  ASSERT_GE(xs.size(), 30u);
  EXPECT_EQ(xs.front(), 120);
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  EXPECT_EQ(CardScreenLog(), (std::vector<std::string>{"mix:6", "appear:6"}));
}

}  // namespace
