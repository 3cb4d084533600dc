// The bookmark's gift: the first kind-2 card type the player lacks, or a copy of
// a held kind-2 card (given as the card list adds cards), or string 1034 when no type is left; the dialog itself is
// never shown.
#include <gtest/gtest.h>

#include <new>

#include "support/ScreenWorld.h"
#include "data/MainNpcData.h"
#include "data/ZR5Data.h"
#include "fixtures/GameTables.h"
#include "platform/Rand.h"
#include "screens/activity/BookmarkDlg.h"
#include "support/ResourceTexts.h"

namespace {

class Bookmark : public screentest::ScreenWorld {
 protected:
  Bookmark() : ScreenWorld(false) {
    support::AddResStrings({{1034, "no card left"}, {903, "new card %s"}});
    fixtures::GameTableSizes sizes;
    sizes.cards = 12;
    fixtures::FillTables(g_ZR5Data, sizes);
    for (auto& card : g_ZR5Data.m_apCardInfor) card->m_nKind = 0;
    for (int j : {5, 8}) g_ZR5Data.m_apCardInfor[static_cast<std::size_t>(j)]->m_nKind = 2;
    FreshPlayer();
  }
  ~Bookmark() override {
    FreshPlayer();
    g_ZR5Data.FreeAll();
  }
  static void FreshPlayer() {
    g_MainNpc.~CMainNpcData();
    new (&g_MainNpc) CMainNpcData();
  }
  // The first seed whose first draw modulo 2 is `draw`.
  static unsigned SeedDrawing(int draw) {
    for (unsigned seed = 1;; ++seed) {
      plat::srand(seed);
      if (plat::rand() % 2 == draw) return seed;
    }
  }
  static int Held(int index) {
    int n = 0;
    for (const CCardCalcData& c : g_MainNpc.m_aCard) n += c.GetCardIndex() == index;
    return n;
  }
  int Gift(unsigned seed) {
    plat::srand(seed);
    CBookmarkDlg bookmark;
    EXPECT_EQ(bookmark.Create(0, &screen, 0, 0), 1);
    return bookmark.DoModal();
  }
};

TEST_F(Bookmark, APlayerWithoutKindTwoCardsGetsTheFirstType) {
  for (int draw : {0, 1}) {
    FreshPlayer();
    ShownMessages().clear();
    EXPECT_EQ(Gift(SeedDrawing(draw)), 0);
    EXPECT_EQ(Held(5), 1) << draw;
    EXPECT_EQ(Held(8), 0) << draw;
    EXPECT_EQ(ShownMessages().size(), 1u) << "the new-card message";
  }
  EXPECT_EQ(Gift(SeedDrawing(0)), 0);
  EXPECT_EQ(Held(8), 1) << "the next type the player lacks";
}

TEST_F(Bookmark, AllTypesOwnedGivesNothingOnDrawZeroAndACopyOnDrawOne) {
  g_MainNpc.AddCard(5, 0, FALSE);
  g_MainNpc.AddCard(8, 0, FALSE);
  const std::size_t cards = g_MainNpc.m_aCard.size();
  Gift(SeedDrawing(0));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"no card left"}));
  EXPECT_EQ(g_MainNpc.m_aCard.size(), cards);
  ShownMessages().clear();
  // The copy goes through the card list's adding, which keeps one card of an
  // index and strengthens it.
  const int exp = g_MainNpc.m_aCard[0].GetExp() + g_MainNpc.m_aCard[1].GetExp();
  Gift(SeedDrawing(1));
  EXPECT_EQ(g_MainNpc.m_aCard.size(), cards);
  EXPECT_GT(g_MainNpc.m_aCard[0].GetExp() + g_MainNpc.m_aCard[1].GetExp(), exp);
  EXPECT_EQ(ShownMessages().size(), 1u);
}

}  // namespace
