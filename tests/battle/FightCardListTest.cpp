// The hand of a card fighter (the flight of played cards into their formation, the
// refill that slides new cards in, clicks, hover tips and the magic animation's
// end) and the card-name plates that rise when cards are played.
#include <gtest/gtest.h>

#include "BattleFieldSupport.h"
#include "battle/widgets/FightCardDeclare.h"
#include "battle/widgets/FightNpc.h"
#include "engine/DXTGA.h"

namespace {

using namespace fixtures::battle;
using battlefield::BattleFieldTest;

constexpr int kType = WORK_FIGHTER;

class FightHandTest : public BattleFieldTest {
 protected:
  FightHandTest() { EXPECT_TRUE(npc.Create(kType, TRUE, TRUE, &owner, FALSE)); }
  ~FightHandTest() override { screen.RemoveChild(&npc); }

  // The pool's first five cards in hand, the next hand the pool's next five.
  void Deal(std::initializer_list<int> cards) {
    int i = 0;
    for (int card : cards) {
      npc.m_aPool[i].SetCard(card, 0);
      npc.m_aPool[i + 5].SetCard(CARD_SWORD, 0);
      npc.m_abHand[i] = static_cast<BYTE>(i);
      npc.m_abNextHand[i] = static_cast<BYTE>(i + 5);
      npc.SetHandCard(i, &npc.m_aPool[i]);
      ++i;
    }
    npc.LayoutHand();
  }
  void Step(int ms) {
    for (int t = 0; t < ms; t += 10) {
      int dt = 10;
      hand().Update(&dt);
    }
  }
  CFightCardList& hand() { return npc.m_Hand; }
  POINT At(int slot) { return POINT{hand().Card(slot).GetX(), hand().Card(slot).GetY()}; }

  CFightNpc npc;
};

TEST_F(FightHandTest, PlayedCardsFlyIntoTheirFormation) {
  const struct {
    const char* what;
    int card;  // every slot holds it
    BYTE mask;
    int kind;
    std::vector<POINT> targets;  // of the selected slots, from the left
  } cases[] = {
      {"one kind-0 card", CARD_SWORD, 0x04, 0, {{370, 206}}},
      {"two kind-0 cards", CARD_SWORD, 0x11, 0, {{308, 210}, {416, 210}}},
      {"five kind-2 cards take set B", CARD_WEAKEN, 0x1F, 2, {{232, 186}, {368, 88}, {291, 348}, {447, 348}, {506, 185}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Deal({c.card, c.card, c.card, c.card, c.card});
    npc.SetSelection(c.mask);
    EXPECT_EQ(hand().GetPlayKind(), c.kind);
    std::vector<int> selected;
    for (int i = 0; i < 5; ++i)
      if (c.mask >> i & 1) {
        selected.push_back(i);
        EXPECT_EQ(At(i).y, 505 - 30) << "a selected card stands raised";
      }
    npc.m_nPlayedCount = static_cast<int>(selected.size());
    hand().PlayCards(c.kind, 1, TRUE);
    ASSERT_TRUE(hand().IsFlying());
    Step(250);
    for (int i : selected) {
      EXPECT_GT(At(i).y, 0);
      EXPECT_NE(At(i).x, 73 + 81 * i);
    }
    Step(250);  // 500 ms: there, 30 pixels above the point
    for (std::size_t k = 0; k < selected.size(); ++k) {
      const POINT p = At(selected[k]);
      EXPECT_EQ(p.x, c.targets[k].x) << "slot " << selected[k];
      EXPECT_EQ(p.y, c.targets[k].y - 30) << "slot " << selected[k];
    }
    Step(200);  // 700 ms: they hold
    EXPECT_TRUE(hand().IsFlying());
    EXPECT_EQ(At(selected[0]).x, c.targets[0].x);
    Step(10);
    EXPECT_FALSE(hand().IsFlying());
    // The refill: the next hand, the played count's cards sliding in from the left.
    EXPECT_EQ(npc.m_abHand[0], 5);
    EXPECT_EQ(npc.m_nSelectedCount, 0);
    const int sliding = static_cast<int>(selected.size()) - 1;
    EXPECT_EQ(hand().GetSlideIndex(), sliding);
    // The highest new slot has begun to slide in; the others wait off the screen.
    for (int i = 0; i < sliding; ++i) EXPECT_EQ(At(i).x, -64) << i;
    EXPECT_LT(At(sliding).x, 0);
    EXPECT_GT(At(sliding).x, -64);
    Step(3000);
    EXPECT_FALSE(hand().IsSliding());
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(At(i).x, 73 + 81 * i) << i;
      EXPECT_EQ(At(i).y, 505) << i;
    }
  }
}

// With no card counted as selected there is no formation: nothing is read for it
// even when a slot is raised.
TEST_F(FightHandTest, PlayingWithNothingCountedComputesNoFormation) {
  Deal({CARD_SWORD, CARD_SWORD, CARD_SWORD, CARD_SWORD, CARD_SWORD});
  hand().SetSelected(1, TRUE);
  npc.m_nSelectedCount = 0;
  hand().PlayCards(0, 1, TRUE);
  EXPECT_EQ(hand().GetTarget(1).x, 0);
  EXPECT_EQ(hand().GetTarget(1).y, 0);
  Step(800);
  EXPECT_FALSE(hand().IsFlying());
}

// Effect 21 on the first selected card makes the next two refills deal five.
TEST_F(FightHandTest, TheStrongestCardRefillsTheWholeHand) {
  Deal({CARD_STRONGEST, CARD_SWORD, CARD_SWORD, CARD_SWORD, CARD_SWORD});
  npc.SetSelection(0x01);
  npc.m_nPlayedCount = 1;
  hand().PlayCards(2, 1, TRUE);
  EXPECT_EQ(npc.GetAttachFlag(CFightNpc::EFFECT_REFILL_ALL), 2);
  Step(710);
  EXPECT_EQ(hand().GetSlideIndex(), 4);
  EXPECT_EQ(npc.GetAttachFlag(CFightNpc::EFFECT_REFILL_ALL), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At(i).x, -64);
  EXPECT_LT(At(4).x, 0);
}

TEST_F(FightHandTest, ClicksChooseSlotsUnlessTheMagicPlays) {
  screen.AddChild(&npc, FALSE);
  Deal({CARD_SWORD, CARD_WEAKEN, CARD_SWORD, CARD_SWORD, CARD_SWORD});
  Click(73 + 81 + 10, 505 + 10);
  EXPECT_EQ(owner.Take(MSG_FIGHT_CARD_CHOSEN), (std::vector<widgettest::Note>{{MSG_FIGHT_CARD_CHOSEN, kType, 1}}));

  // Played without a flight, the magic plays at once; clicks wait for its end,
  // which the hand reports to the screen as the fighter's animation end.
  npc.SetSelection(0x02);
  hand().PlayCards(2, 3, FALSE);
  EXPECT_EQ(npc.m_abHand[1], 6) << "without a flight the next hand comes at once";
  ASSERT_TRUE(hand().IsMagicPlaying());
  EXPECT_EQ(hand().Magic().GetX(), 175);
  Click(73 + 10, 505 + 10);
  EXPECT_TRUE(owner.Take(MSG_FIGHT_CARD_CHOSEN).empty());
  owner.Take(MSG_IMAGELIST_EVENT);
  Step(100 * (fixtures::kMagicFrames + 1));
  EXPECT_FALSE(hand().IsMagicPlaying());
  EXPECT_EQ(owner.Take(MSG_IMAGELIST_EVENT),
            (std::vector<widgettest::Note>{{MSG_IMAGELIST_EVENT, CFightCardList::kMagicID, 0x20002}}));
  Click(73 + 10, 505 + 10);
  EXPECT_EQ(owner.Take(MSG_FIGHT_CARD_CHOSEN).size(), 1u);
}

TEST_F(FightHandTest, HoverFillsTheTip) {
  support::SetResStrings({{56, "name %s"}, {59, "Lv%d"}});
  screen.AddChild(&npc, FALSE);
  Deal({CARD_SWORD, CARD_SWAP, CARD_SWORD, CARD_SWORD, CARD_SWORD});
  MoveTo(73 + 81 * 2 + 5, 520);
  EXPECT_EQ(hand().GetHover(), 2);
  const int x = 73 + 81 * 2;
  EXPECT_EQ(hand().TipLine(0).GetX(), x + 7);
  EXPECT_EQ(hand().TipLine(0).GetText(), "name " + npc.m_aPool[2].GetName());
  EXPECT_EQ(hand().TipLine(3).GetText(), "Lv1");
  EXPECT_FALSE(hand().TipLine(2).IsVisible());
  EXPECT_TRUE(hand().TipLine(7).IsVisible());
  EXPECT_EQ(hand().TipLine(7).GetY(), 445);
  EXPECT_EQ(hand().TipBack().GetX(), x - 3);
  // An incomplete collection card: only its last line, higher up.
  MoveTo(73 + 81 + 5, 520);
  EXPECT_EQ(hand().GetHover(), 1);
  for (int i = 0; i <= 6; ++i) EXPECT_FALSE(hand().TipLine(i).IsVisible()) << i;
  EXPECT_EQ(hand().TipLine(7).GetY(), 409);
  MoveTo(10, 10);
  EXPECT_EQ(hand().GetHover(), -1);
}

// ---------------------------------------------------------------------------
// Name plates

// Plates made for a test, with the texts of two special plays.
struct Plates {
  Plates() {
    support::SetResStrings({{683, "escape"}, {693, "special"}});
    EXPECT_TRUE(plates.Create(0, nullptr, 0, 0));
  }
  void Step(int ms) {
    int dt = ms;
    plates.Update(&dt);
  }
  CFight_Carddeclare plates;
};

TEST_F(FightHandTest, NamePlatesTakeFiveNamesShownOneAfterAnother) {
  Plates p;
  CFight_Carddeclare& plates = p.plates;
  auto Step = [&](int ms) { p.Step(ms); };
  plates.AddName(0, 0);
  plates.AddName(10, 0);
  plates.AddName(CARD_ELEVENTH, 0);
  plates.AddName(CARD_ELEVENTH, 65);   // the bracket of 65 is stage 2's name
  plates.AddName(CARD_ELEVENTH, 400);  // a bracket outside 0 to 2 is bracket 0
  plates.AddName(CARD_LANCE, 0);
  EXPECT_EQ(plates.GetCount(), 5) << "a sixth name is ignored";
  const auto& card = g_ZR5Data.m_apCardInfor[CARD_ELEVENTH]->m_astrName;
  const std::string names[5] = {"escape", "special", card[0], card[2], card[0]};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plates.GetPlate(i).m_txtName.GetText(), names[i]) << i;
  EXPECT_EQ(plates.GetPlate(0).m_tgaPlate.GetData(), CFight_Carddeclare::SharedPlate());

  // A plate added but not shown does not move.
  Step(250);
  EXPECT_EQ(plates.GetPlate(0).m_tgaPlate.GetY(), 277);
  for (int i = 0; i < 7; ++i) plates.ShowNext();
  EXPECT_EQ(plates.GetLastShown(), 4) << "ShowNext stops after the fifth plate";
}

TEST_F(FightHandTest, ANamePlateRisesThenFadesAndGoes) {
  Plates p;
  CFight_Carddeclare& plates = p.plates;
  auto Step = [&](int ms) { p.Step(ms); };
  plates.AddName(0, 0);
  plates.AddName(1, 0);
  plates.ShowNext();
  C_DXTGA& plate = plates.GetPlate(0).m_tgaPlate;
  Step(250);
  EXPECT_EQ(plate.GetY(), 164);
  EXPECT_EQ(plates.GetPlate(0).m_txtName.GetY(), 171);
  EXPECT_EQ(plates.GetPlate(1).m_tgaPlate.GetY(), 277) << "the second is not shown yet";
  Step(250);
  EXPECT_EQ(plate.GetY(), 127);
  Step(300);
  EXPECT_EQ(plate.GetY(), 117);
  EXPECT_TRUE(plate.GetPlayFlags() & TGA_DRAW_LEVEL);
  EXPECT_EQ(plate.m_bBlend, 205);
  Step(2000);  // capped at 1500
  EXPECT_EQ(plate.GetY(), 94);
  EXPECT_TRUE(plates.GetPlate(0).m_bActive);
  Step(10);
  EXPECT_FALSE(plates.GetPlate(0).m_bActive);
  plates.Restart();
  EXPECT_EQ(plates.GetLastShown(), -1);
  EXPECT_TRUE(plates.GetPlate(0).m_bActive);
  EXPECT_FALSE(plate.GetPlayFlags() & TGA_DRAW_LEVEL);
  plates.Clear();
  EXPECT_EQ(plates.GetCount(), 0);
}

// The plate picture is one store for every plate of the run; freed at the end of
// the run, the next plates load it again.
TEST_F(FightHandTest, ThePlatePictureIsSharedForTheRun) {
  Plates p;
  CTgaData* store = CFight_Carddeclare::SharedPlate();
  ASSERT_NE(store, nullptr);
  CFight_Carddeclare second;
  EXPECT_TRUE(second.Create(0, nullptr, 0, 0));
  EXPECT_EQ(CFight_Carddeclare::SharedPlate(), store);
  EXPECT_EQ(second.GetPlate(4).m_tgaPlate.GetData(), store);
  EXPECT_FALSE(second.GetPlate(4).m_tgaPlate.IsOwned());
  CFight_Carddeclare::FreeSharedPlate();
  EXPECT_EQ(CFight_Carddeclare::SharedPlate(), nullptr);
  CFight_Carddeclare third;
  EXPECT_TRUE(third.Create(0, nullptr, 0, 0));
  EXPECT_NE(CFight_Carddeclare::SharedPlate(), nullptr);
}

}  // namespace
