// The deck arrangement screen: the deck's capacity by work, what applying writes,
// the reserve's scrolling and limit, where a dropped card lands, sorting, and the
// card of the first exploration task that may not move.
#include <gtest/gtest.h>

#include "support/PopupWorld.h"
#include "services/BackgroundLoader.h"
#include "data/MainNpcData.h"
#include "engine/DXSound.h"
#include "data/StoryServices.h"
#include "fixtures/CardArt.h"
#include "fixtures/CardRoomArt.h"
#include "screens/character/cards/RegulateUI.h"

namespace {

// Card indexes of the fixture table by kind: 0, 3 and 6 are kind 0; 1, 7, 10 kind
// 1; 2, 5, 8 kind 2; 4 and 9 kind 3.
class DeckArrange : public screentest::PopupWorld {
 protected:
  DeckArrange() {
    fixtures::WriteCardArt(folder.Path().string(), g_ZR5Data);
    fixtures::WriteDeckScreenArt(folder.Path().string());
    m_SavedCards.swap(g_MainNpc.m_aCard);
    m_SavedDeck.swap(g_MainNpc.m_aDeck);
    m_nSavedWork = g_MainNpc.GetIndex();
    g_MainNpc.SetIndex(0);
  }
  ~DeckArrange() override {
    m_SavedCards.swap(g_MainNpc.m_aCard);
    m_SavedDeck.swap(g_MainNpc.m_aDeck);
    g_MainNpc.SetIndex(m_nSavedWork);
    g_apEventContent.clear();
  }
  // Gives the player cards of these table indexes (positions 0, 1, ...) and the
  // deck of these positions.
  static void GiveCards(const std::vector<int>& indexes, const std::vector<int>& deck) {
    g_MainNpc.m_aCard.clear();
    for (int index : indexes) {
      CCardCalcData card;
      card.SetCard(index, 0);
      g_MainNpc.m_aCard.push_back(card);
    }
    g_MainNpc.m_aDeck.assign(deck.begin(), deck.end());
  }
  static std::vector<int> Deck() { return {g_MainNpc.m_aDeck.begin(), g_MainNpc.m_aDeck.end()}; }

  std::vector<CCardCalcData> m_SavedCards;
  std::vector<WORD> m_SavedDeck;
  int m_nSavedWork = 0;
};

TEST_F(DeckArrange, TheCapacityFollowsTheWorkAndWorkZeroSealsTenToSeventeen) {
  const std::pair<int, int> cases[] = {{0, 10}, {1, 11}, {9, 12}, {32, 13}, {33, 14}, {26, 15},
                                       {34, 16}, {25, 17}, {30, 18}, {35, 0}, {-1, 0}};
  for (auto [work, capacity] : cases) EXPECT_EQ(C_Regulate_UI::CapacityOf(work), capacity) << work;

  GiveCards({0, 1, 2}, {0, 1});
  C_Regulate_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  EXPECT_EQ(s.m_nCapacity, 10);
  EXPECT_EQ(s.m_aStrip, std::vector<int>{0});
  EXPECT_EQ(s.m_aDeck, std::vector<int>{1});
  EXPECT_EQ(s.m_aReserve, std::vector<int>{2});
  // A card dropped on a sealed slot stays where it was.
  EXPECT_EQ(s.PutIntoDeck(2, 10), 0);
  EXPECT_EQ(s.PutIntoDeck(2, 9), 1);
  EXPECT_EQ(s.m_aDeck, (std::vector<int>{1, -1, -1, -1, -1, -1, -1, -1, -1, 2}));
  // The seal covers slots 10 to 17 on the screen.
  Settle();
  s.Draw();
  const RECT& sealed = s.m_aDeckRect[10];
  const RECT& open = s.m_aDeckRect[8];
  EXPECT_TRUE(Near(Pixel(sealed.left + 30, sealed.top + 70), fixtures::kDeckSealColour));
  EXPECT_FALSE(Near(Pixel(open.left + 30, open.top + 70), fixtures::kDeckSealColour));
}

TEST_F(DeckArrange, ApplyingWritesTheStripThenTheDeckWithoutHolesOrRepeats) {
  GiveCards({0, 1, 2, 3, 5, 6, 7, 8}, {});
  C_Regulate_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  s.m_aStrip = {2};
  s.m_aDeck = {5, -1, 7, 5};
  s.ApplyDeck();
  EXPECT_EQ(Deck(), (std::vector<int>{2, 5, 7}));
}

TEST_F(DeckArrange, TheReserveScrollsFromTwentyOnePositionsAndHoldsAtMostFortyThree) {
  GiveCards(std::vector<int>(44, 1), {});
  ASSERT_EQ(g_DXSound.Create(nullptr), DS_OK);
  struct SoundOff {
    ~SoundOff() { g_DXSound.Release(); }
  } soundOff;
  C_Regulate_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(s.m_aReserve.size(), 44u);

  s.m_sndNotice.Stop(FALSE);
  s.m_aReserve.resize(20);
  s.Layout(2);
  EXPECT_EQ(s.m_bScrollMode, 0);
  EXPECT_FALSE(s.m_sndNotice.IsPlaying());
  EXPECT_EQ(s.m_nThumbWidth, fixtures::kDeckBarWidth);
  s.m_aReserve.push_back(20);
  s.Layout(2);
  EXPECT_EQ(s.m_bScrollMode, 1);
  EXPECT_TRUE(s.m_sndNotice.IsPlaying()) << "scrolling switched on";
  s.m_sndNotice.Stop(FALSE);
  s.Layout(2);
  EXPECT_FALSE(s.m_sndNotice.IsPlaying()) << "once only";
  // 21 positions: two scroll positions, the thumb half the bar.
  EXPECT_EQ(s.m_nThumbWidth, fixtures::kDeckBarWidth / 2);
  s.ScrollReserveRight();
  EXPECT_EQ(s.m_nOffset, 2);
  EXPECT_EQ(s.m_nThumbX + s.m_nThumbWidth, s.m_tgaBarRight.GetX()) << "at the last position";
  s.ScrollReserveRight();
  EXPECT_EQ(s.m_nOffset, 2);

  // A trailing hole goes at the next placement, one per placement.
  s.m_aReserve.assign(23, 1);
  s.m_aReserve.back() = -1;
  s.m_nOffset = 0;
  s.Layout(2);
  EXPECT_EQ(s.m_aReserve.size(), 22u);

  // 43 full positions: a deck card moved down stays in the deck.
  s.m_aReserve.assign(43, 1);
  s.m_aDeck = {0};
  s.m_nSelDeck = 0;
  s.MoveSelectedToReserve();
  EXPECT_EQ(s.m_aDeck, std::vector<int>{0});
  EXPECT_EQ(s.m_aReserve.size(), 43u);
  EXPECT_EQ(s.AppendToReserve(0), 0);
  s.m_nOffset = 24;
  EXPECT_EQ(s.PutIntoReserve(0, 19), 0) << "position 43";
}

TEST_F(DeckArrange, ADroppedCardGoesToTheSlotItOverlapsMost) {
  GiveCards({0, 1, 2}, {});
  g_BackgroundLoader.Start();
  struct LoaderOff {
    ~LoaderOff() { g_BackgroundLoader.Stop(); }
  } loaderOff;
  C_Regulate_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(s.m_aReserve, (std::vector<int>{2, 1}));
  // Pick up reserve card 2 (visible slot 0).
  const RECT& from = s.m_aReserveRect[0];
  POINT pt{from.left + 10, from.top + 10};
  UINT flags = 0;
  s.OnLButtonDown(&flags, &pt);
  ASSERT_EQ(s.m_Drag.flag, 1);
  ASSERT_EQ(s.m_Drag.card, 2);
  // The picture lies across deck slots 0 and 2, more over slot 2; the pointer is in
  // the gap between them.
  CCardBitmap* picture = s.Picture(2);
  g_BackgroundLoader.WaitForWindow(picture);
  const SIZE size = picture->GetSize();
  ASSERT_GT(size.cx, 20);
  picture->MoveTo(s.m_aDeckRect[2].left - size.cx / 3, s.m_aDeckRect[0].top + 4, FALSE);
  pt = POINT{s.m_aDeckRect[0].right + 4, s.m_aDeckRect[0].top + 20};
  s.OnLButtonUp(&flags, &pt);
  EXPECT_EQ(s.m_Drag.flag, 0);
  EXPECT_EQ(s.m_aDeck, (std::vector<int>{-1, -1, 2}));
  EXPECT_EQ(s.m_aReserve, (std::vector<int>{-1, 1}));
  EXPECT_EQ(s.m_nSelDeck, 2);

  // Onto a sealed slot: nothing moves.
  pt = POINT{s.m_aDeckRect[2].left + 5, s.m_aDeckRect[2].top + 5};
  s.OnLButtonDown(&flags, &pt);
  ASSERT_EQ(s.m_Drag.card, 2);
  pt = POINT{s.m_aDeckRect[11].left + 5, s.m_aDeckRect[11].top + 5};
  s.OnLButtonUp(&flags, &pt);
  EXPECT_EQ(s.m_aDeck, (std::vector<int>{-1, -1, 2}));

  // Onto an occupied reserve slot: the two cards change places.
  pt = POINT{s.m_aDeckRect[2].left + 5, s.m_aDeckRect[2].top + 5};
  s.OnLButtonDown(&flags, &pt);
  pt = POINT{s.m_aReserveRect[1].left + 5, s.m_aReserveRect[1].top + 5};
  s.OnLButtonUp(&flags, &pt);
  EXPECT_EQ(s.m_aDeck, (std::vector<int>{-1, -1, 1}));
  EXPECT_EQ(s.m_aReserve, (std::vector<int>{-1, 2}));
}

TEST_F(DeckArrange, SortingIsDescendingWithHolesBehind) {
  GiveCards({0, 1, 2, 7, 5, 6, 7, 10, 10}, {});
  C_Regulate_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  g_MainNpc.m_aCard[3].m_nAttack = 40;
  g_MainNpc.m_aCard[8].m_nAttack = 90;
  std::vector<int> list{3, -1, 8};
  s.SortList(list, C_Regulate_UI::KEY_ATTACK);
  EXPECT_EQ(list, (std::vector<int>{8, 3, -1}));
  // The key buttons sort both lists and close the bar.
  s.OpenSortBar();
  EXPECT_EQ(s.m_bSortBar, 1);
  s.m_aDeck = {1, 2};  // kinds 1 and 2
  s.SortByKind();
  EXPECT_EQ(s.m_aDeck, (std::vector<int>{2, 1}));
  EXPECT_EQ(s.m_bSortBar, 0);
}

TEST_F(DeckArrange, TheFirstTasksCardIsShadedAndCannotBeTaken) {
  GiveCards({0, 1, 2, 5}, {});
  auto first = std::make_unique<CEventContent>();
  first->m_nCardIndex = 2;
  auto second = std::make_unique<CEventContent>();
  second->m_nCardIndex = 5;
  g_apEventContent.push_back(std::move(first));
  g_apEventContent.push_back(std::move(second));
  C_Regulate_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(s.m_aReserve, (std::vector<int>{2, 3, 1}));
  ASSERT_NE(s.m_pShade, nullptr);
  EXPECT_EQ(s.m_pShade->GetX(), s.Picture(2)->GetX());
  UINT flags = 0;
  POINT pt{s.m_aReserveRect[0].left + 5, s.m_aReserveRect[0].top + 5};
  s.OnLButtonDown(&flags, &pt);
  EXPECT_EQ(s.m_Drag.flag, 0);
  s.OnLButtonDblClk(&flags, &pt);
  EXPECT_EQ(s.m_aReserve[0], 2) << "a double click does not move it either";
  // The card of the second task moves.
  pt = POINT{s.m_aReserveRect[1].left + 5, s.m_aReserveRect[1].top + 5};
  s.OnLButtonDblClk(&flags, &pt);
  EXPECT_EQ(s.m_aDeck, std::vector<int>{3});
}

// The selection marker stays off the deck once a card dragged out of the deck has
// been dropped, and comes back when a card from the reserve is dropped there.
TEST_F(DeckArrange, AfterADropFromTheDeckTheMarkerLeavesTheDeck) {
  GiveCards({0, 1, 2}, {1});
  C_Regulate_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(s.m_aDeck, std::vector<int>{1});
  ASSERT_EQ(s.m_aReserve, std::vector<int>{2});
  constexpr COLORREF kMarker = RGB(90, 120, 150);  // the fixture's "sel_tools.TGL"
  const auto drag = [&](const RECT& from, const RECT& to) {
    UINT flags = 0;
    POINT pt{from.left + 10, from.top + 10};
    s.OnLButtonDown(&flags, &pt);
    ASSERT_EQ(s.m_Drag.flag, 1);
    pt = POINT{to.left + 10, to.top + 10};
    s.OnLButtonUp(&flags, &pt);
    ASSERT_EQ(s.m_Drag.flag, 0);
  };
  const auto markerOn = [&](const RECT& slot) {
    Settle();
    s.Draw();
    return Near(Pixel(slot.left + 31, slot.top + 41), kMarker);
  };
  drag(s.m_aDeckRect[0], s.m_aDeckRect[4]);
  EXPECT_EQ(s.m_aDeck, (std::vector<int>{-1, -1, -1, -1, 1}));
  EXPECT_EQ(s.m_nSelDeck, 4);
  EXPECT_FALSE(markerOn(s.m_aDeckRect[4]));
  drag(s.m_aReserveRect[0], s.m_aDeckRect[2]);
  EXPECT_EQ(s.m_aDeck, (std::vector<int>{-1, -1, 2, -1, 1}));
  EXPECT_EQ(s.m_nSelDeck, 2);
  EXPECT_TRUE(markerOn(s.m_aDeckRect[2]));
}

// A deck over the work's capacity still has its reserve and slots: its cards can
// move out, and then it can be filled up to the capacity again.
TEST_F(DeckArrange, ADeckOverTheCapacityLetsCardsMoveOut) {
  std::vector<int> indexes(12, 1);
  indexes.push_back(2);
  std::vector<int> deck(12);
  for (int i = 0; i < 12; ++i) deck[static_cast<std::size_t>(i)] = i;
  GiveCards(indexes, deck);
  C_Regulate_UI s;
  ASSERT_EQ(s.Create(0, &screen, 0, 0), 1);
  ASSERT_EQ(s.m_aDeck.size(), 12u);
  EXPECT_EQ(s.m_aReserve, std::vector<int>{12});
  ASSERT_EQ(s.m_aDeckRect.size(), static_cast<std::size_t>(C_Regulate_UI::kDeckSlots)) << "the slots are laid out";
  UINT flags = 0;
  POINT pt{s.m_aDeckRect[0].left + 5, s.m_aDeckRect[0].top + 5};
  s.OnLButtonDblClk(&flags, &pt);
  EXPECT_EQ(s.m_aDeck[0], -1);
  EXPECT_EQ(s.m_aReserve, (std::vector<int>{12, 0}));
  s.ApplyAndClose();
  EXPECT_EQ(Deck().size(), 11u);
}

}  // namespace
